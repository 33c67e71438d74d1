#pragma once
// The scrambled and encoded form in which user names, passwords and query texts go to a supplier's
// server. Two stages: the bytes are scrambled with a 16-bit running value, then written with the
// Base64 alphabet three bytes at a time, lowest bits first, without padding. Only the server undoes
// it; the client has no reverse.

#include "serverlink/ScrambleConstants.h"

#include <QByteArray>
#include <QString>

// S with every byte XORed with the high byte of a running value that starts at Key and is updated
// with each scrambled byte (NextScrambleValue). The result has the length of S.
QByteArray ScrambleText(const QByteArray& S, quint16 Key);

// 1, 2 or 3 bytes, the first the lowest, as 2, 3 or 4 characters of EncodeAlphabet, six bits each
// from the lowest up. Any other length raises std::invalid_argument.
QByteArray EncodeTriplet(const QByteArray& B);

// S in groups of three bytes from its front; only the last group may be shorter.
QByteArray EncodeText(const QByteArray& S);

QByteArray ScrambleAndEncode(const QByteArray& S, quint16 Key);

// Unicode text as the server expects it: converted to CP1250, a character the code page lacks
// replaced by its best fit or '?', then scrambled and encoded.
QString ScrambleAndEncode(const QString& S, quint16 Key);
