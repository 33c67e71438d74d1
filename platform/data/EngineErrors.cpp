/*
 * Maps the engine's error codes, and for a plain input or output error the OS errno, to one
 * Slovenian sentence, which is put before the engine's text in the raised DbError.
 */
#include "platform/data/EngineErrors.h"

#include <algorithm>
#include <cerrno>
#include <firebird/Interface.h>
#include <ibase.h>

namespace data {
namespace {

// True when any code of the status is among wanted.
bool hasAny(const std::vector<intptr_t>& codes, std::initializer_list<intptr_t> wanted) {
    return std::any_of(codes.begin(), codes.end(),
                       [&](intptr_t c) { return std::find(wanted.begin(), wanted.end(), c) != wanted.end(); });
}

} // namespace

QString engineFailureSentence(const std::vector<intptr_t>& codes, int osError) {
    // The engine opens a file for one process only; a second copy of the program gets a lock error.
    if (hasAny(codes, {isc_already_opened}))
        return QStringLiteral("Baza je že odprta v drugem zagnanem izvodu programa.");
    // The checks run in order and the first match wins: a status with both isc_already_opened and
    // isc_io_error gets the open-elsewhere sentence.
    if (hasAny(codes, {isc_bad_db_format, isc_db_corrupt, isc_bug_check, isc_badodsver, isc_wrong_ods, isc_badpage,
                       isc_bad_checksum, isc_page_type_err}))
        return QStringLiteral("Datoteka baze je poškodovana ali ni baza tega programa.");
    if (hasAny(codes, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
                       isc_att_shutdown, isc_shutdown}))
        return QStringLiteral("Povezava z bazo je prekinjena.");
    if (hasAny(codes, {isc_io_access_err, isc_lock_dir_access}))
        return QStringLiteral("Program nima dostopa do datoteke baze.");
    // Only a generic isc_io_error is refined by the OS number; every other failure gets no
    // sentence and keeps the engine's message alone.
    if (!hasAny(codes, {isc_io_error}))
        return QString();
    switch (osError) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Datoteke baze ni: morda je bila premaknjena, preimenovana ali izbrisana.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Program nima dostopa do datoteke baze.");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Na disku ni več prostora za bazo.");
    default:
        return QStringLiteral("Datoteke baze ni mogoče brati ali pisati.");
    }
}

// With no sentence the message is just the engine's text; otherwise it has two lines, the sentence
// first. The codes and the OS number stay on the error for callers that test them.
DbError engineError(const QString& engineText, std::vector<intptr_t> codes, int osError) {
    const QString sentence = engineFailureSentence(codes, osError);
    return DbError(sentence.isEmpty() ? engineText : sentence + QLatin1Char('\n') + engineText, std::move(codes), osError);
}

} // namespace data
