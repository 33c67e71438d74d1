#include "store/SharedFunc.h"

void StreamToVariant(io::MemoryStream& stream, var::Variant& V) {
    stream.seek(0);
    QByteArray bytes(stream.size(), Qt::Uninitialized);
    stream.readExact(bytes.data(), bytes.size());
    // Built in full before it replaces V, so a failure leaves no half-filled array behind.
    V = var::Variant::byteArray(std::move(bytes));
}

std::unique_ptr<io::MemoryStream> VariantToStream(const var::Variant& V) {
    if (V.kind() != var::Kind::ByteArray)
        return nullptr;
    try {
        auto stream = std::make_unique<io::MemoryStream>();
        stream->write(V.bytes());
        return stream;
    } catch (...) {
        return nullptr;
    }
}
