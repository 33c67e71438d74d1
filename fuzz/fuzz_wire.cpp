// The frame reader and the message codec. Option byte: bit 0 reads the rest as one message's bytes
// without frames; else bit 1 chooses the answer's frame limit over the request's, and bits 2 to 7
// the size of the pieces in which the bytes arrive. Every message that decodes must encode to
// bytes that decode to a message encoding to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "platform/remote/Wire.h"

using namespace remote;

namespace {

void roundTrip(const QByteArray& payload) {
    Message m;
    try {
        m = decodeMessage(payload);
    } catch (const ProtocolError&) {
        return;
    }
    QByteArray once;
    try {
        once = encodeMessage(m);
    } catch (const ProtocolError& e) {
        fuzz::broken("a decoded message does not encode", e.message());
    }
    try {
        if (encodeMessage(decodeMessage(once)) != once)
            fuzz::broken("a message encodes differently after a round trip");
    } catch (const ProtocolError& e) {
        fuzz::broken("an encoded message does not decode", e.message());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const quint8 options = in.byte();
    const QByteArray bytes = in.rest();
    if (options & 1) {
        roundTrip(bytes);
        return 0;
    }
    FrameDecoder frames((options & 2) ? kMaxReplyFrame : kMaxRequestFrame);
    const qsizetype piece = (options >> 2) + 1;
    try {
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            frames.feed(bytes.constData() + at, qMin(piece, bytes.size() - at));
            while (const auto payload = frames.next())
                roundTrip(*payload);
        }
    } catch (const ProtocolError&) {
    }
    return 0;
}
