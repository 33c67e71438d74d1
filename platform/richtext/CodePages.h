#pragma once
// The 8-bit and double-byte code pages in which RTF writes \'hh bytes: which one a font's character
// set or a document's \ansicpg names, and the characters their bytes stand for (through iconv).

#include <QChar>
#include <memory>

namespace richtext {

// The code page of a font's \fcharset, or 0 when the character set names none of its own (1, the
// default character set, and sets this reader does not know): the document's code page applies.
int codePageOfCharset(int charset);

// One code page's bytes. A code page iconv does not know decodes nothing (isValid() is false).
class CodePage {
public:
    // The code page numbered as Windows numbers them (1250, 1252, 932, ...).
    static const CodePage& get(int number);

    bool isValid() const { return m_valid; }
    // True for the first byte of a double-byte character.
    bool isLeadByte(unsigned char b) const { return m_lead[b]; }
    // The character of one byte, or of a lead byte and the byte after it; U+FFFD when there is none.
    QChar character(unsigned char b) const { return QChar(m_single[b]); }
    QChar character(unsigned char lead, unsigned char trail) const;

private:
    explicit CodePage(int number);
    struct Pairs;

    std::shared_ptr<Pairs> m_pairs; // the converter of double-byte characters
    bool m_valid = false;
    char16_t m_single[256] = {};
    bool m_lead[256] = {};
};

} // namespace richtext
