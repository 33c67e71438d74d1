/*
 * Copies a byte array into a new blob and reads one back whole, passing at most 32 KiB per segment
 * call; each blob is held by a BlobHandle, so a failing call cancels it.
 */
#include "platform/data/EngineBlob.h"

#include "platform/data/EngineRef.h"

using namespace Firebird;

namespace data {
namespace {

constexpr unsigned kBlobChunk = 32 * 1024;

} // namespace

ISC_QUAD writeBlob(ThrowStatusWrapper* st, IMaster* master, IAttachment* att, ITransaction* tra, const QByteArray& bytes) {
    ISC_QUAD id{};
    BlobHandle blob(master, att->createBlob(st, tra, &id, 0, nullptr));
    // For example, 70000 bytes go as 32768, 32768 and 4464; an empty array writes no segment and
    // gives an empty blob.
    for (qsizetype pos = 0; pos < bytes.size(); pos += kBlobChunk) {
        const unsigned n = unsigned(qMin<qsizetype>(kBlobChunk, bytes.size() - pos));
        blob->putSegment(st, n, bytes.constData() + pos);
    }
    blob->close(st);
    // The handle must not cancel the blob, because close already released it.
    blob.consumed();
    return id;
}

QByteArray readBlob(ThrowStatusWrapper* st, IMaster* master, IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    QByteArray out;
    BlobHandle blob(master, att->openBlob(st, tra, &id, 0, nullptr));
    char buffer[kBlobChunk];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(st, sizeof buffer, buffer, &got);
        if (r == IStatus::RESULT_NO_DATA)
            break;
        out.append(buffer, int(got));
    }
    blob->close(st);
    blob.consumed();
    return out;
}

} // namespace data
