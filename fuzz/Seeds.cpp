// Writes the fuzz targets' first inputs, made by the program's own encoders: seeds/<target>/<n>
// under the folder given. Each input starts with the option bytes its target reads.
#include "desktop/nastavitve/SettingsFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/data/DataSetXml.h"
#include "platform/picture/Jpeg.h"
#include "platform/remote/Wire.h"
#include "platform/richtext/Rtf.h"
#include "platform/stream/ByteCodec.h"
#include "serverlink/q_enkripcija.h"
#include "tests/JpegSamples.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

using data::FieldType;
using data::MemTable;
using var::Variant;

namespace {

// The output folder; main sets it before any seed is written.
QDir root;

// Writes each input to <root>/<target>/seed-NNN, counting from 001, so the third input of
// fuzz_wire becomes fuzz_wire/seed-003. A file that cannot be opened or fully written stops the
// program with exit code 1.
void put(const char* target, const QList<QByteArray>& inputs) {
    root.mkpath(QLatin1String(target));
    int n = 0;
    for (const QByteArray& bytes : inputs) {
        QFile f(root.filePath(QStringLiteral("%1/seed-%2").arg(QLatin1String(target)).arg(++n, 3, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            std::exit(1);
        }
    }
}

// Two bytes in io::ByteWriter's order, for the counts and keys that lead several seeds.
QByteArray u16(quint16 v) {
    QByteArray b;
    io::ByteWriter(b).u16(v);
    return b;
}

// One Variant of each shape: empty, null, a negative int32, an int64 past 32 bits, a double, a
// bool, non-ASCII text, two date-times (one in year 1), bytes holding 0 and 0xff, and empty, flat
// and nested arrays.
QList<Variant> sampleVariants() {
    const Variant bytes = Variant::byteArray(QByteArray("\x00\x01\xff", 3));
    return {Variant(), Variant::null(), Variant(qint32(-7)), Variant(qint64(1) << 40), Variant(2.5), Variant(true),
            Variant(QStringLiteral("Šifra čćž")), Variant(QDateTime(QDate(2024, 3, 31), QTime(2, 30))),
            Variant(QDateTime(QDate(1, 1, 1), QTime(0, 0))), bytes, Variant::array({}, 0),
            Variant::array({Variant(1), Variant(QStringLiteral("a")), bytes}, -2),
            Variant::array({Variant::array({Variant(1.5), Variant::null()}, 5), Variant(qint64(-1))}, 0)};
}

// One field of each FieldType, with three rows: ordinary values, all nulls, and edge values such
// as an empty string, −0.0, year 1, the last millisecond of 9999 and an empty blob.
MemTable allTypes() {
    MemTable t;
    t.addField(QStringLiteral("NAZIV"), FieldType::String, 40);
    t.addField(QStringLiteral("PORT"), FieldType::Integer);
    t.addField(QStringLiteral("VELIKO"), FieldType::LargeInt);
    t.addField(QStringLiteral("CENA"), FieldType::Float);
    t.addField(QStringLiteral("DA"), FieldType::Boolean);
    t.addField(QStringLiteral("DATUM"), FieldType::Date);
    t.addField(QStringLiteral("URA"), FieldType::Time);
    t.addField(QStringLiteral("CAS"), FieldType::DateTime);
    t.addField(QStringLiteral("SLIKA"), FieldType::Blob);
    t.addField(QStringLiteral("OPIS"), FieldType::Memo);
    t.appendRow({QStringLiteral("Dobavitelj d.o.o."), 8211, qint64(1) << 40, 1.25, true, QDate(2024, 2, 29),
                 QTime(23, 59, 59, 999), QDateTime(QDate(2024, 3, 31), QTime(2, 30)), QByteArray("\x01\x02", 2),
                 QStringLiteral("vrstica\r\nvrstica")});
    // Ten invalid QVariants, one per field, make a row of nulls.
    t.appendRow(QVariantList(10));
    t.appendRow({QString(), -1, qint64(-5), -0.0, false, QDate(1, 1, 1), QTime(0, 0), QDateTime(QDate(9999, 12, 31),
                 QTime(23, 59, 59, 999)), QByteArray(), QString()});
    return t;
}

MemTable settingsTable() {
    MemTable t;
    t.addField(QStringLiteral("NAZIV"), FieldType::String, 60);
    t.addField(QStringLiteral("HOST"), FieldType::String, 60);
    t.addField(QStringLiteral("PORT"), FieldType::Integer);
    t.addField(QStringLiteral("SKRIJ_RABATE"), FieldType::Integer);
    t.appendRow({QStringLiteral("Dobavitelj"), QStringLiteral("127.0.0.1"), 8211, 1});
    return t;
}

MemTable orderHeaders() {
    MemTable t;
    t.addField(QStringLiteral("ID_ZJ_NAR_KUPCI"), FieldType::Integer);
    t.addField(QStringLiteral("DATUM"), FieldType::Date);
    t.addField(QStringLiteral("PRODAJALNA"), FieldType::Integer);
    t.addField(QStringLiteral("KOMERCIALIST"), FieldType::String, 30);
    t.addField(QStringLiteral("BESEDILO"), FieldType::Memo);
    t.appendRow({1, QDate(2026, 12, 12), 3, QStringLiteral(" Ana "), QStringLiteral("Opomba")});
    // The second order's row leaves every field but the key null or empty.
    t.appendRow({2, QVariant(), QVariant(), QString(), QString()});
    return t;
}

MemTable orderLines() {
    MemTable t;
    t.addField(QStringLiteral("ID_ZJ_NAR_KUPCI"), FieldType::Integer);
    t.addField(QStringLiteral("AUTO_ID"), FieldType::Integer);
    t.addField(QStringLiteral("SIFRA"), FieldType::String, 18);
    t.addField(QStringLiteral("KOLICINA"), FieldType::Float);
    t.addField(QStringLiteral("ATEXT"), FieldType::Memo);
    // The lines for order 1 come in descending AUTO_ID (7 before 3), and order 2 has one all-null
    // line.
    t.appendRow({1, 7, QStringLiteral("A-100"), 2.5, QStringLiteral("hitro")});
    t.appendRow({1, 3, QStringLiteral("B-7"), 1.0, QVariant()});
    t.appendRow({2, QVariant(), QVariant(), QVariant(), QVariant()});
    return t;
}

// The table's stored bytes, header included; fuzz::datasetBody strips the header wherever a seed
// needs the bare body.
QByteArray stored(const MemTable& t) {
    return t.data().bytes();
}

void wire() {
    using namespace remote;
    QList<Message> messages{Hello{}, Welcome{}, Prepare{QStringLiteral("DBGETNAROCILOINFO")},
                            Prepared{7, {{QStringLiteral("Rez"), ParamKind::WideString, ParamDirection::Out},
                                         {QStringLiteral("Params"), ParamKind::Variant, ParamDirection::In}}},
                            Failure{QStringLiteral("Napaka")}};
    // One Value of each kind, a table and an empty Value among them, followed by every sample
    // Variant; Execute and Result both carry the whole list.
    std::vector<Value> values{Value::int32(5), Value::wideString(QStringLiteral("ččž")), Value::boolean(true),
                              Value::stream(QByteArray("abc")), Value::json(QJsonObject{{"a", 1}}),
                              Value::json(std::nullopt), Value::table(stored(orderLines())), Value()};
    for (const Variant& v : sampleVariants())
        values.push_back(Value::variant(v));
    messages << Execute{3, values} << Result{values};
    QList<QByteArray> inputs;
    QByteArray framed;
    for (const Message& m : messages) {
        const QByteArray payload = encodeMessage(m);
        inputs << QByteArray(1, '\x01') + payload;
        // Each message goes in twice: raw behind option byte 1, and framed behind 0x02 | (5 << 2),
        // which is 22.
        inputs << QByteArray(1, char(0x02 | (5 << 2))) + frame(payload);
        framed += frame(payload);
    }
    // The last two inputs put every framed message in one stream, behind option bytes 2 and 63 <<
    // 2, which is 252.
    inputs << QByteArray(1, '\x02') + framed << QByteArray(1, char(63 << 2)) + framed;
    put("fuzz_wire", inputs);

    QList<QByteArray> variants;
    for (const Variant& v : sampleVariants())
        variants << encodeMessage(Result{{Value::variant(v)}}).mid(4);
    put("fuzz_variant", variants);
}

void datasets() {
    const QList<MemTable> tables{allTypes(), settingsTable(), orderHeaders(), orderLines(), MemTable()};
    QList<QByteArray> binary, xml, settings;
    for (const MemTable& t : tables) {
        // For each of the five tables, the empty one included, option byte 0 carries the bare body
        // and option byte 1 the body behind its header.
        binary << QByteArray(1, '\0') + fuzz::datasetBody(stored(t)) << QByteArray(1, '\x01') + stored(t);
        xml << data::saveDataSetXml(t, QStringLiteral("Tabela"));
    }
    put("fuzz_dataset", binary);
    put("fuzz_xml", xml);
    const QByteArray settingsXml = data::saveDataSetXml(settingsTable(), QStringLiteral("NASTAVITVE"));
    // fuzz_settings gets the encoded settings file, the plain XML it is made from, and the
    // settings table in stored form.
    put("fuzz_settings", {QByteArray(1, '\0') + settingsfile::encode(settingsXml), QByteArray(1, '\x01') + settingsXml,
                          QByteArray(1, '\0') + stored(settingsTable())});
    const QByteArray headers = fuzz::datasetBody(stored(orderHeaders()));
    // Each fuzz_orders seed holds headers and lines in one input, led by the header part's size in
    // two bytes: bare bodies behind option 0, headered forms behind option 1.
    put("fuzz_orders", {QByteArray(1, '\0') + u16(quint16(headers.size())) + headers +
                            fuzz::datasetBody(stored(orderLines())),
                        QByteArray(1, '\x01') + u16(quint16(stored(orderHeaders()).size())) + stored(orderHeaders()) +
                            stored(orderLines())});
}

// data holds one value of each ByteWriter kind. ops is 60 bytes of op × 37 kept to its low byte,
// so op 7 gives 259 and thus 3.
void bytesAndStreams() {
    QByteArray data;
    io::ByteWriter w(data);
    w.u8(1);
    w.u16(0xBEEF);
    w.u32(123456);
    w.i64(-2);
    w.f64(3.5);
    w.bytes("abc");
    w.text(QStringLiteral("čšž"));
    QByteArray ops;
    for (int op = 0; op < 60; ++op)
        ops += char(op * 37);
    // Each fuzz_bytes seed is a two-byte length, then that many data bytes, then the operation
    // bytes; the second seed has length 0 and operations only.
    put("fuzz_bytes", {u16(quint16(data.size())) + data + ops, u16(0) + ops});
    // The fuzz_stream seeds lead with lengths 0, 3 and 1000 (the last followed by one byte), and
    // one seed is a length alone.
    put("fuzz_stream", {u16(0) + data, u16(3) + data, u16(1000) + QByteArray("x"), u16(0)});
}

void delivery() {
    // Date lists separated by ';': four are written by hand with spaces, quotes and empty entries,
    // and eight use each locale's short date format. For those eight, the option byte is the
    // locale's index in names.
    QList<QByteArray> inputs{QByteArray(1, '\0') + "3.02.27;32.13.27", QByteArray(1, '\0') + "3.2.27",
                             QByteArray(1, '\0') + " 3. 2. 2027 ; \"a;b\" ;; x;", QByteArray(1, '\x02') + "2/3/27"};
    const char* names[] = {"sl_SI", "de_DE", "en_US", "en_GB", "hu_HU", "ja_JP", "hr_HR", "C"};
    for (int i = 0; i < 8; ++i) {
        const QLocale l{QLatin1String(names[i])};
        inputs << QByteArray(1, char(i)) +
                      (l.toString(QDate(2027, 2, 3), QLocale::ShortFormat) + QLatin1Char(';') +
                       l.toString(QDate(2031, 12, 24), QLocale::ShortFormat))
                          .toUtf8();
    }
    put("fuzz_delivery", inputs);
}

// Small pictures of every kind libjpeg decodes differently, written by libjpeg itself: baseline and
// progressive, full and subsampled chroma, grey, CMYK and YCCK, restart markers, EXIF orientations,
// a file cut short and one of more scans than the decoder takes.
void pictures() {
    using jpegsamples::Colours;
    QList<QByteArray> inputs;
    // Three raw pictures of bytes i × 13 kept to the low byte (i = 20 gives 4), encoded at
    // qualities 85, 30 and 100; 1×1 is the smallest.
    for (const auto& [w, h, q] : {std::tuple{8, 8, 85}, std::tuple{17, 5, 30}, std::tuple{1, 1, 100}}) {
        picture::Picture p{w, h, QByteArray(w * h * 3, '\0')};
        for (int i = 0; i < p.rgb.size(); ++i)
            p.rgb[i] = char(i * 13);
        inputs << picture::encodeJpeg(p, q);
    }
    const picture::Picture photo = jpegsamples::photo(24, 16);
    const auto sample = [&](Colours colours, bool progressive, int restartRows = 0, bool fullChroma = false,
                            int orientation = 0, bool bigEndian = false) {
        jpegsamples::Options o;
        o.colours = colours;
        o.quality = 75;
        o.progressive = progressive;
        o.restartRows = restartRows;
        o.fullChroma = fullChroma;
        o.orientation = orientation;
        o.exifBigEndian = bigEndian;
        return jpegsamples::write(photo, o);
    };
    for (const Colours c : {Colours::YCbCr, Colours::Grey, Colours::AdobeCmyk, Colours::AdobeYcck, Colours::PlainCmyk})
        inputs << sample(c, false) << sample(c, true);
    // Then come restart markers every row, full chroma, and EXIF orientations 6, 3 (big-endian)
    // and 8 on grey.
    inputs << sample(Colours::YCbCr, false, 1) << sample(Colours::YCbCr, true, 1) << sample(Colours::AdobeCmyk, true, 1)
           << sample(Colours::YCbCr, false, 0, true) << sample(Colours::YCbCr, true, 0, true)
           << sample(Colours::YCbCr, false, 0, false, 6) << sample(Colours::YCbCr, true, 0, false, 3, true)
           << sample(Colours::Grey, false, 0, false, 8);
    const QByteArray whole = sample(Colours::YCbCr, true);
    // The cut file keeps the first two thirds of a progressive picture; the last input repeats its
    // final scan with a count of kMaxScans + 5.
    inputs << whole.left(whole.size() * 2 / 3)
           << jpegsamples::withRepeatedLastScan(jpegsamples::write(jpegsamples::quadrants(16, 16), [] {
                  jpegsamples::Options o;
                  o.progressive = true;
                  return o;
              }()), picture::kMaxScans + 5);
    put("fuzz_jpeg", inputs);
}

void notes() {
    // The first seed is a two-paragraph note with one bold red word, non-ASCII text, a tab, € and
    // Ω, written out by richtext::toRtf.
    QTextDocument d;
    QTextCursor c(&d);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 10, 10));
    c.insertText(QStringLiteral("Dostava "));
    c.insertText(QStringLiteral("nujno"), bold);
    c.insertBlock();
    c.insertText(QStringLiteral("čšž €\tΩ"));
    // The first byte is the target's option: 0 the note as it stands; 1 the rest repeated (after a
    // two-byte count), 3 the same behind "{\\rtf1 ": notes of 4 MiB, and one of 48 KiB.
    const QByteArray asIs(1, '\0');
    const QByteArray repeated = QByteArray("\x03", 1) + u16(0xffff);
    put("fuzz_rtf",
        {asIs + richtext::toRtf(d).toLatin1(), asIs + QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b a\\b0\\par\\u269?}"),
         asIs + QByteArray("navadno besedilo\r\nvrstica"),
         asIs + QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 A;}{\\f1\\fcharset238 B;}"
                           "{\\f2\\fcharset128 C;}}Cr\\'e8me {\\f1 \\'e8}{\\f2 \\'93\\'fa} {\\field{\\*\\fldinst "
                           "HYPERLINK x}{\\*\\fldrslt{strani}}}\\par}"),
         repeated + QByteArray("\\line ").repeated(11), repeated + QByteArray("\\par ").repeated(13),
         repeated + QByteArray("a\\b b\\b0 ").repeated(8), QByteArray("\x01", 1) + u16(0xffff) + QByteArray("\r\n").repeated(32),
         QByteArray("\x03", 1) + u16(0x2000) + QByteArray("\\line ")});
}

void credentials() {
    QList<QByteArray> inputs;
    // Three keys by four texts, the empty text included, give 12 seeds; each is the key in two
    // bytes followed by the text ScrambleAndEncode made with that key.
    for (const quint16 key : {quint16(0), quint16(0x1234), quint16(0xffff)})
        for (const char* text : {"uporabnik", "geslo", "SELECT * FROM ARTIKLI WHERE SIFRA = 'A'", ""})
            inputs << u16(key) + ScrambleAndEncode(QByteArray(text), key);
    put("fuzz_unscramble", inputs);
}

// The order window's start-up files, as the window writes them.
void startupFiles() {
    // Form options hold one integer per line: with CRLF, with fewer lines, and with LF and no
    // final line end.
    put("fuzz_form_options", {QByteArray("315\r\n480\r\n389\r\n0\r\n0\r\n-1\r\n0\r\n"),
                              QByteArray("250\r\n600\r\n420\r\n"), QByteArray("300\n0\n400\n-1\n-1\n0\n-1")});
    // Column layouts in INI form: one column name is percent-encoded, one column is hidden with
    // width 0, and one key is named #5.
    put("fuzz_column_layout",
        {QByteArray("[Columns]\n%C5%A0ifra\\Index=2\n%C5%A0ifra\\Visible=1\n%C5%A0ifra\\Width=80\n"
                    "Naziv\\Index=0\nNaziv\\Visible=0\nNaziv\\Width=0\nCena\\Index=1\nCena\\Width=133\n"),
         QByteArray("[Columns]\nSIFRA\\Width=40\n#5\\Index=0\n")});
    MemTable current;
    current.addField(QStringLiteral("SIFRA_DOBAVITELJ"), FieldType::Integer);
    // Taken before the row is added, so it holds the SIFRA_DOBAVITELJ field and no rows.
    const QByteArray none = stored(current);
    current.appendRow({7});
    // Option 0 takes the stored table and option 1 its bare body; the last seed is the table with
    // no rows.
    put("fuzz_current_supplier", {QByteArray(1, '\0') + stored(current), QByteArray(1, '\x01') + fuzz::datasetBody(stored(current)),
                                  QByteArray(1, '\0') + none});
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the QGuiApplication start with no display, which notes() needs
    // for its text document.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    root = QDir(QString::fromLocal8Bit(argv[1]));
    // Creates root itself when it is missing; each target's folder is made by put.
    root.mkpath(QStringLiteral("."));
    wire();
    datasets();
    bytesAndStreams();
    delivery();
    pictures();
    notes();
    credentials();
    startupFiles();
    return 0;
}
