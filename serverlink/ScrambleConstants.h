#pragma once
// The constants of the credential scrambler and its update step, in one place: the client scrambles
// with them, and a supplier's server needs the very same values to read what the client sends (the
// test server includes this header). Changing any of them breaks every server that reads the old form.

#include <QtGlobal>

// Starting value of the 16-bit running value.
inline constexpr quint16 ScrambleKey = 0xC3A5;
// Update step of the running value: R := (R + scrambled byte) * ScrambleMultiplier + ScrambleAddend.
inline constexpr quint16 ScrambleMultiplier = 0x9E37;
inline constexpr quint16 ScrambleAddend = 0x7F4B;

// The 64 characters of the encoded form: the standard Base64 alphabet in its standard order.
inline constexpr char EncodeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The running value after one byte. It is fed with the scrambled byte, which the reader also has,
// so the reader can follow it and undo the scrambling byte by byte. Unsigned 32-bit arithmetic
// wraps, and modulo 2^32 it agrees with the 16-bit result.
constexpr quint16 NextScrambleValue(quint16 r, quint8 scrambled) {
    return quint16((quint32(r) + scrambled) * ScrambleMultiplier + ScrambleAddend);
}

// The byte that a plain byte is XORed with at running value r.
constexpr quint8 ScrambleMask(quint16 r) {
    return quint8(r >> 8);
}

// How many leading bytes of a text of n bytes are scrambled: the count is 16 bits wide.
constexpr qsizetype ScrambledLength(qsizetype n) {
    return n % 65536;
}
