// The test server's reading of scrambled credentials and query texts. Two option bytes are the
// key; the rest is the encoded text. What decodes encodes back to the same text, and what
// unscrambles scrambles back to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "serverlink/q_enkripcija.h"
#include "testserver/Unscramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const quint16 key = in.u16();
    const QByteArray encoded = in.rest();
    const std::optional<QByteArray> decoded = DecodeText(encoded);
    DecodeAndUnscramble(QString::fromLatin1(encoded), key);
    if (!decoded)
        return 0;
    if (EncodeText(*decoded) != encoded)
        fuzz::broken("a decoded text encodes to another text");
    if (ScrambleText(UnscrambleText(*decoded, key), key) != *decoded)
        fuzz::broken("unscrambled bytes scramble to others");
    return 0;
}
