#pragma once
// The server's side of the credential scrambler: reads the encoded form back into bytes and undoes
// the scrambling byte by byte, with the constants the client uses.

#include "serverlink/ScrambleConstants.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The bytes of an encoded text; none when it is not one: a length of 4q + 1, a character outside
// EncodeAlphabet, or bits set beyond the last byte of a short group.
std::optional<QByteArray> DecodeText(const QByteArray& encoded);

// The plain bytes of a scrambled text: the running value follows the scrambled bytes.
QByteArray UnscrambleText(const QByteArray& S, quint16 Key);

// The plain text of what the client sent: decoded, unscrambled and read as CP1250.
std::optional<QString> DecodeAndUnscramble(const QString& encoded, quint16 Key);
