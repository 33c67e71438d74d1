/*
 * Builds lookup tables for one code page by asking iconv to decode each byte on its own, and keeps
 * a live iconv converter only for pages where some byte starts a pair. CodePage::get caches every
 * page iconv can open in a static hash and returns references into it. A page that cannot be
 * opened gives one shared invalid page. Single bytes are then answered from the tables, and byte
 * pairs by a fresh iconv call.
 */
#include "platform/richtext/CodePages.h"

#include <QByteArray>
#include <QHash>
#include <iconv.h>
#include <memory>

namespace richtext {
namespace {

// Name handed to iconv_open: CP followed by the number, so 1250 gives CP1250, except for two
// numbers that have names of their own.
QByteArray iconvName(int number) {
    switch (number) {
    case 10000:
        return "MACINTOSH";
    case 1361:
        return "JOHAB";
    default:
        return "CP" + QByteArray::number(number);
    }
}

// Decodes bytes in one code page; errno tells an incomplete sequence (EINVAL) from a wrong one.
class Converter {
public:
    explicit Converter(int number) : m_cd(iconv_open("UTF-16LE", iconvName(number).constData())) {}
    ~Converter() {
        if (isOpen())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isOpen() const { return m_cd != iconv_t(-1); }
    // The one UTF-16 unit that bytes give, 0 for an incomplete sequence, U+FFFD otherwise.
    char16_t convert(const char* bytes, size_t length) {
        // Resets the converter's shift state, so nothing left from an earlier call, such as a lone
        // lead byte, joins these bytes.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes);
        unsigned char out[8] = {};
        char* pout = reinterpret_cast<char*>(out);
        size_t inLeft = length, outLeft = sizeof out;
        if (iconv(m_cd, &in, &inLeft, &pout, &outLeft) == size_t(-1))
            return errno == EINVAL ? 0 : u'\uFFFD';
        // Leftover input, or any output other than exactly one 2-byte UTF-16 unit (a surrogate
        // pair would give 4), counts as no character.
        if (inLeft != 0 || sizeof out - outLeft != 2)
            return u'\uFFFD';
        return char16_t(out[0] | (out[1] << 8));
    }

private:
    iconv_t m_cd;
};

} // namespace

struct CodePage::Pairs {
    explicit Pairs(int number) : converter(number) {}
    Converter converter;
};

int codePageOfCharset(int charset) {
    switch (charset) {
    case 0: // ANSI
    case 2: // symbol fonts: their bytes are taken as ANSI
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

const CodePage& CodePage::get(int number) {
    // Only code pages iconv knows are kept, so the cache stays as small as that list.
    static QHash<int, std::shared_ptr<const CodePage>> known;
    static const CodePage unknown(0);
    if (auto it = known.constFind(number); it != known.cend())
        return **it;
    auto page = std::shared_ptr<const CodePage>(new CodePage(number));
    // A page iconv cannot open is not cached: every such number gets the same invalid page, and
    // each later call builds and tests it again.
    if (!page->isValid())
        return unknown;
    known.insert(number, page);
    return *page;
}

CodePage::CodePage(int number) {
    if (number <= 0)
        return;
    Converter converter(number);
    if (!converter.isOpen())
        return;
    m_valid = true;
    bool doubleByte = false;
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const char16_t u = converter.convert(&byte, 1);
        // convert returns 0 both for an incomplete sequence and for byte 0's own character U+0000,
        // so byte 0 is excluded. Any other byte that is incomplete alone starts a pair, and on its
        // own it decodes to U+FFFD.
        m_lead[b] = u == 0 && b != 0;
        doubleByte = doubleByte || m_lead[b];
        m_single[b] = u == 0 ? (b == 0 ? u'\0' : u'\uFFFD') : u;
    }
    if (doubleByte)
        m_pairs = std::make_shared<Pairs>(number);
}

QChar CodePage::character(unsigned char lead, unsigned char trail) const {
    if (!m_pairs)
        return QChar(QChar::ReplacementCharacter);
    const char bytes[2] = {char(lead), char(trail)};
    const char16_t u = m_pairs->converter.convert(bytes, 2);
    return QChar(u == 0 ? u'\uFFFD' : u);
}

} // namespace richtext
