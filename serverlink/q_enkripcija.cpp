#include "serverlink/q_enkripcija.h"

#include "platform/text/Cp1250.h"

#include <stdexcept>

QByteArray ScrambleText(const QByteArray& S, quint16 Key) {
    // The byte count is 16 bits wide, as the servers count it: only the first (length mod 65536)
    // bytes are scrambled and the rest pass unchanged. The texts sent (credentials, query texts)
    // are far shorter than that.
    QByteArray result = S;
    quint16 r = Key;
    const qsizetype n = ScrambledLength(S.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 out = quint8(result[i]) ^ ScrambleMask(r);
        result[i] = char(out);
        r = NextScrambleValue(r, out);
    }
    return result;
}

QByteArray EncodeTriplet(const QByteArray& B) {
    if (B.isEmpty() || B.size() > 3)
        throw std::invalid_argument("EncodeTriplet takes 1 to 3 bytes, not " + std::to_string(B.size()));
    quint32 v = 0;
    for (qsizetype i = 0; i < B.size(); ++i)
        v |= quint32(quint8(B[i])) << (8 * i);
    QByteArray out;
    for (qsizetype i = 0; i <= B.size(); ++i)
        out.append(EncodeAlphabet[(v >> (6 * i)) & 63]);
    return out;
}

QByteArray EncodeText(const QByteArray& S) {
    QByteArray out;
    out.reserve((S.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < S.size(); i += 3)
        out.append(EncodeTriplet(S.mid(i, 3)));
    return out;
}

QByteArray ScrambleAndEncode(const QByteArray& S, quint16 Key) {
    return EncodeText(ScrambleText(S, Key));
}

QString ScrambleAndEncode(const QString& S, quint16 Key) {
    return QString::fromLatin1(ScrambleAndEncode(text::encodeCp1250BestFit(S), Key));
}
