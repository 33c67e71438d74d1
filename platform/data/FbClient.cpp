/*
 * Loads the client library once per process with dlopen and keeps its master, util and dispatcher
 * in one global FbClient. It also turns failed statuses into message text, error codes and an
 * errno. A later load naming the same file returns the same client, and an atexit hook shuts the
 * engine down when the process ends.
 */
#include "platform/data/FbClient.h"

#include "platform/text/Cp1250.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace data {
namespace {

// This is set only by a load that got the master interface, and nothing frees it, since the atexit
// hook still uses it.
FbClient* g_client = nullptr;

void ensureLockFolder() {
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    // An existing FIREBIRD_LOCK is kept. Otherwise the runtime folder, or the temp folder when
    // that is unset or not writable, gets a per-user subfolder: uid 1000 with /tmp gives
    // /tmp/firebird-lock-1000.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isWritable())
        base = QDir::tempPath();
    const QString folder = base + QStringLiteral("/firebird-lock-%1").arg(getuid());
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

void shutdownEngine() {
    if (!g_client)
        return;
    try {
        g_client->call([](Firebird::ThrowStatusWrapper* st) {
            g_client->provider()->shutdown(st, 0, fb_shutrsn_app_stopped);
        });
    } catch (const DbError&) {
        // Nothing useful can be done about a failed shutdown while the process ends.
    }
}

} // namespace

FbClient& FbClient::load(const QString& libraryPath) {
    if (!QFileInfo::exists(libraryPath))
        throw DbError(QStringLiteral("Knjižnice strežnika baze ni mogoče naložiti: %1\nDatoteka ne obstaja.")
                          .arg(libraryPath));
    // Paths are compared after resolving links and dots, so a relative path and its absolute form
    // count as one file.
    if (g_client) {
        // One engine per process: another path is fine only when it names the same library file.
        if (QFileInfo(g_client->m_path).canonicalFilePath() != QFileInfo(libraryPath).canonicalFilePath())
            throw DbError(QStringLiteral("Knjižnica strežnika baze je že naložena iz %1, ne iz %2.")
                              .arg(g_client->m_path, libraryPath));
        return *g_client;
    }
    // This runs before dlopen, so the variable is in the environment before the library is used.
    ensureLockFolder();
    void* handle = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle)
        throw DbError(QStringLiteral("Knjižnice strežnika baze ni mogoče naložiti: %1\n%2")
                          .arg(libraryPath, QString::fromLocal8Bit(dlerror())));
    using GetMaster = Firebird::IMaster* (*)();
    auto getMaster = reinterpret_cast<GetMaster>(dlsym(handle, "fb_get_master_interface"));
    if (!getMaster)
        throw DbError(QStringLiteral("Knjižnica %1 ni odjemalec baze Firebird 3.").arg(libraryPath));

    // The client is built only after every check passed; a failed load leaves g_client null, so a
    // later call tries again.
    auto* client = new FbClient;
    client->m_path = libraryPath;
    client->m_master = getMaster();
    client->m_util = client->m_master->getUtilInterface();
    client->m_provider = client->m_master->getDispatcher();
    g_client = client;
    std::atexit(shutdownEngine);
    return *client;
}

QString FbClient::format(Firebird::IStatus* status) const {
    char buffer[4096];
    const unsigned n = m_util->formatStatus(buffer, sizeof buffer, status);
    // The count formatStatus returns is clamped to the buffer, so a longer text is cut at 4096
    // bytes.
    return text::decodeCp1250(QByteArray(buffer, int(qMin<unsigned>(n, sizeof buffer)))).trimmed();
}

namespace {

// Calls f with the tag and the value of each item of a status vector: a list of (tag, value)
// pairs, where a C-string argument carries a length too.
template <class F> void forEachItem(Firebird::IStatus* status, F&& f) {
    for (const intptr_t* v = status->getErrors(); *v != isc_arg_end;) {
        f(v[0], v[1]);
        // A C-string item takes three slots (tag, length, pointer) and every other item two; the
        // list ends at isc_arg_end.
        v += v[0] == isc_arg_cstring ? 3 : 2;
    }
}

} // namespace

std::vector<intptr_t> FbClient::errorCodes(Firebird::IStatus* status) {
    std::vector<intptr_t> codes;
    forEachItem(status, [&](intptr_t tag, intptr_t value) {
        if (tag == isc_arg_gds)
            codes.push_back(value);
    });
    return codes;
}

int FbClient::osError(Firebird::IStatus* status) {
    int error = 0;
    forEachItem(status, [&](intptr_t tag, intptr_t value) {
        // Only the first isc_arg_unix item counts. For example, {isc_arg_gds, isc_io_error,
        // isc_arg_unix, ENOENT, isc_arg_end} gives ENOENT here and {isc_io_error} from errorCodes.
        if (tag == isc_arg_unix && error == 0)
            error = int(value);
    });
    return error;
}

} // namespace data
