#pragma once
// Objects that travel as JSON in server-method calls: the sender marshals an object to a JSON
// object; the receiver gets a new object that holds the JSON it came as.

#include <QJsonObject>

namespace remote {

class Marshallable {
public:
    virtual ~Marshallable() = default;
    virtual QJsonObject toJson() const = 0;
};

// An object received as JSON.
class JsonObject : public Marshallable {
public:
    explicit JsonObject(QJsonObject json) : m_json(std::move(json)) {}
    QJsonObject toJson() const override { return m_json; }

private:
    QJsonObject m_json;
};

} // namespace remote
