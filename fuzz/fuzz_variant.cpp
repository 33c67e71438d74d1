// Variant decoding: the input is the variant of a Result's one value. Every accessor of what
// decodes either answers or raises VariantError, every element within the bounds can be reached,
// and the value goes back over the wire unchanged.
#include "fuzz/FuzzSupport.h"
#include "platform/remote/Wire.h"

using namespace remote;

namespace {

void walk(const var::Variant& v, int depth) {
    const QLocale c = QLocale::c();
    try { v.toText(c); } catch (const var::VariantError&) {}
    try { v.toInt32(c); } catch (const var::VariantError&) {}
    try { v.toInt64(c); } catch (const var::VariantError&) {}
    try { v.toDouble(c); } catch (const var::VariantError&) {}
    try { v.toBool(); } catch (const var::VariantError&) {}
    try { v.toDateTime(); } catch (const var::VariantError&) {}
    if (!v.isArray())
        return;
    const qint64 low = v.lowBound();
    const qint64 high = v.highBound();
    if (high - low + 1 != v.count())
        fuzz::broken("the bounds do not span the count");
    for (qint64 i = low; i <= high; ++i) {
        if (v.kind() == var::Kind::ByteArray)
            v.byteAt(qint32(i));
        else
            walk(v.at(qint32(i)), depth + 1);
    }
    for (const qint64 outside : {low - 1, high + 1}) {
        if (outside < std::numeric_limits<qint32>::min() || outside > std::numeric_limits<qint32>::max())
            continue;
        try {
            if (v.kind() == var::Kind::ByteArray)
                v.byteAt(qint32(outside));
            else
                v.at(qint32(outside));
            fuzz::broken("an index outside the bounds reads");
        } catch (const var::VariantError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Result (0x83), one value, of the variant kind.
    const QByteArray payload = QByteArray("\x83\x01\x00\x04", 4) + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    Message m;
    try {
        m = decodeMessage(payload);
    } catch (const ProtocolError&) {
        return 0;
    }
    const var::Variant& v = std::get<Result>(m).values.at(0).asVariant();
    walk(v, 0);
    try {
        if (encodeMessage(decodeMessage(encodeMessage(m))) != encodeMessage(m))
            fuzz::broken("a variant changes over a round trip");
    } catch (const ProtocolError& e) {
        fuzz::broken("a decoded variant does not travel back", e.message());
    }
    return 0;
}
