#pragma once
// Pictures of the test server's articles: each article code gets its own picture, always the same
// for the same code, and the server answers it as a JPEG file.

#include "testserver/Statements.h"
#include "platform/picture/Jpeg.h"
#include "platform/variant/Variant.h"

namespace testserver {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 240;

// A diagonal gradient between two colours with a few discs and bars on it, all chosen from the code.
picture::Picture articlePicture(const QString& sifra);

// "DBGETIMAGE": params is the article code (a text); the answer is the article's picture as a JPEG
// file in a byte array. An article the database does not have, or params of another kind, answer
// Null with a result text in rez.
var::Variant articleImage(Statements& db, const var::Variant& params, QString& rez);

} // namespace testserver
