#pragma once
// Loads the engine's client library from a given file and hands out its master interface.
// The library is loaded once per process; every connection shares it.

#include "platform/data/DbError.h"
#include "platform/data/EngineErrors.h"

#include <QString>
#include <firebird/Interface.h>

namespace data {

// The engine's client library that a program in programFolder (with its trailing separator) loads:
// the file libfbclient.so.2 in the folder bin under it.
inline QString engineLibraryPath(const QString& programFolder) {
    return programFolder + QStringLiteral("bin/libfbclient.so.2");
}

class FbClient {
public:
    // Loads libraryPath (once; later calls must name the same file). Throws DbError naming the
    // path when the library cannot be loaded. Sets FIREBIRD_LOCK to a per-user folder when the
    // environment has none, so that a user who is not root can open a database.
    static FbClient& load(const QString& libraryPath);

    Firebird::IMaster* master() const { return m_master; }
    Firebird::IUtil* util() const { return m_util; }
    Firebird::IProvider* provider() const { return m_provider; }

    // The engine's text of a failed call's status.
    QString format(Firebird::IStatus* status) const;
    // The error codes (isc_*) of a failed call's status, outermost first.
    static std::vector<intptr_t> errorCodes(Firebird::IStatus* status);
    // The operating system's error number that a failed call's status carries (errno), 0 for none.
    static int osError(Firebird::IStatus* status);

    // Runs f with a throwing status wrapper; an engine error leaves as DbError with its message,
    // after a Slovenian sentence for the failures a user meets (EngineErrors.h).
    template <class F> auto call(F&& f) const {
        Firebird::ThrowStatusWrapper status(m_master->getStatus());
        struct Dispose {
            Firebird::ThrowStatusWrapper& s;
            ~Dispose() { s.dispose(); }
        } dispose{status};
        try {
            return f(&status);
        } catch (const Firebird::FbException& e) {
            throw engineError(format(e.getStatus()), errorCodes(e.getStatus()), osError(e.getStatus()));
        }
    }

private:
    FbClient() = default;
    Firebird::IMaster* m_master = nullptr;
    Firebird::IUtil* m_util = nullptr;
    Firebird::IProvider* m_provider = nullptr;
    QString m_path;
};

} // namespace data
