// StreamToVariant and back. Two option bytes are the stream's position before the call; the rest
// is the stream. The variant holds the whole stream whatever its position, and goes back unchanged.
#include "fuzz/FuzzSupport.h"
#include "store/SharedFunc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const quint16 position = in.u16();
    const QByteArray bytes = in.rest();
    io::MemoryStream stream(bytes);
    stream.seek(position);
    var::Variant v(QStringLiteral("old"));
    StreamToVariant(stream, v);
    if (v.kind() != var::Kind::ByteArray || v.bytes() != bytes || v.count() != bytes.size())
        fuzz::broken("the variant does not hold the stream");
    if (v.lowBound() != 0 || v.highBound() != bytes.size() - 1)
        fuzz::broken("the byte array's bounds are not 0 to size - 1");
    if (stream.position() != bytes.size())
        fuzz::broken("the stream is not at its end");
    const auto back = VariantToStream(v);
    if (!back || back->data() != bytes || back->position() != bytes.size())
        fuzz::broken("the stream does not come back");
    return 0;
}
