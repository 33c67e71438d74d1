#pragma once
// The one error type of the database layer: the engine's own message, ready to show.

#include <QString>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace data {

class DbError : public std::runtime_error {
public:
    // codes: the engine's error codes (isc_*) of its status, outermost first; none for errors of
    // this layer's own.
    // osError: the operating system's error number that the engine passed on (errno), 0 for none.
    explicit DbError(const QString& message, std::vector<intptr_t> codes = {}, int osError = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_codes(std::move(codes)), m_osError(osError) {}
    const QString& message() const { return m_message; }
    const std::vector<intptr_t>& codes() const { return m_codes; }
    int osError() const { return m_osError; }
    bool hasCode(intptr_t code) const { return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end(); }

private:
    QString m_message;
    std::vector<intptr_t> m_codes;
    int m_osError = 0;
};

// The text of any error as a message box or a result text shows it.
inline QString errorMessage(const std::exception& e) {
    if (auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace data
