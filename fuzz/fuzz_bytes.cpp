// The byte codec and the memory stream. Two option bytes give the length of the data; the data
// follow, and every remaining byte is one operation on a reader of the data and on a stream of
// them. A read that fails raises StreamError and leaves the position where it was.
#include "fuzz/FuzzSupport.h"
#include "platform/stream/ByteCodec.h"

namespace {

void readOne(io::ByteReader& r, quint8 op) {
    switch (op % 9) {
    case 0: r.u8(); break;
    case 1: r.u16(); break;
    case 2: r.u32(); break;
    case 3: r.i64(); break;
    case 4: r.f64(); break;
    case 5: r.raw(op >> 4); break;
    case 6: r.bytes(); break;
    case 7: r.text(); break;
    default: r.i32(); break;
    }
}

void streamOne(io::MemoryStream& s, quint8 op) {
    const qint64 n = op >> 3;
    switch (op % 6) {
    case 0: s.seek(n * 7); break;
    case 1: {
        const qint64 before = s.position();
        const QByteArray b = s.read(n);
        if (b.size() > n || s.position() != before + b.size())
            fuzz::broken("a read moves the position by other than what it read");
        break;
    }
    case 2: {
        QByteArray into(n, '\0');
        s.readExact(into.data(), n);
        break;
    }
    case 3: {
        const qint64 before = s.position();
        s.write(QByteArray(n, char(op)));
        if (s.position() != before + n || (n > 0 && s.size() < s.position()))
            fuzz::broken("a write does not end after what it wrote");
        break;
    }
    case 4: s.seek(s.size()); break;
    default: s.seek(0); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const QByteArray bytes = in.take(in.u16());
    const QByteArray ops = in.rest();
    io::ByteReader r(bytes);
    io::MemoryStream s(bytes);
    for (const char c : ops) {
        const quint8 op = quint8(c);
        const qsizetype before = r.position();
        try {
            readOne(r, op);
            if (r.position() < before || r.position() > bytes.size())
                fuzz::broken("a read ends outside the data");
        } catch (const io::StreamError&) {
            if (r.position() != before)
                fuzz::broken("a failed read moves the position");
        }
        const qint64 streamBefore = s.position();
        try {
            streamOne(s, op);
        } catch (const io::StreamError&) {
            if (s.position() != streamBefore)
                fuzz::broken("a failed stream read moves the position");
        }
    }
    // What a writer writes, a reader reads back.
    QByteArray written;
    io::ByteWriter w(written);
    w.bytes(bytes);
    w.text(QString::fromUtf8(bytes));
    io::ByteReader back(written);
    if (back.bytes() != bytes || back.text() != QString::fromUtf8(bytes) || !back.atEnd())
        fuzz::broken("written bytes do not read back");
    return 0;
}
