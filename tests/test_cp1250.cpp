#include "platform/text/Cp1250.h"

#include <gtest/gtest.h>

TEST(Cp1250, SlovenianLettersRoundTrip) {
    const QString s = QString::fromUtf8("čšž ČŠŽ ćđ ĆĐ €");
    const QByteArray b = text::encodeCp1250(s);
    EXPECT_EQ(b, QByteArray("\xE8\x9A\x9E \xC8\x8A\x8E \xE6\xF0 \xC6\xD0 \x80"));
    EXPECT_EQ(text::decodeCp1250(b), s);
}

TEST(Cp1250, CharacterOutsideTheCodePageIsNamed) {
    try {
        text::encodeCp1250(QString::fromUtf8("ab€日"));
        FAIL() << "expected CodePageError";
    } catch (const text::CodePageError& e) {
        EXPECT_EQ(e.character, U'日');
        EXPECT_NE(std::string(e.what()).find("U+65E5"), std::string::npos);
    }
}

TEST(Cp1250, UnassignedBytesDecodeToReplacement) {
    EXPECT_EQ(text::decodeCp1250(QByteArray("\x81", 1)), QString(QChar(0xFFFD)));
}
