#pragma once
// A read-only view of one value of a query's current row.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace data {

class Field {
public:
    Field(QString name, QVariant value) : m_name(std::move(name)), m_value(std::move(value)) {}
    const QString& name() const { return m_name; }
    const QVariant& value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    int asInteger() const;     // throws DbError for text that is not an integer
    qint64 asInt64() const;
    double asFloat() const;    // throws DbError for text that is not a number
    QString asString() const;
    QDateTime asDateTime() const;
    QDate asDate() const;

private:
    QString m_name;
    QVariant m_value;
};

} // namespace data
