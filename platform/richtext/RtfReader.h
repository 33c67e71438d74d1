#pragma once
// The RTF reader behind setStoredText (Rtf.h).

#include <QString>
#include <QTextFormat>
#include <cmath>

class QTextDocument;

namespace richtext {

// A font size in RTF is in half points; on screen it shows in whole pixels at 96 pixels an inch, as
// the editors' fonts are set. The reader keeps the half points a run was written with beside its
// pixel size, so that writing the run again gives the same size.
inline constexpr int kHalfPointsProperty = QTextFormat::UserProperty + 1;
inline int pixelsOfHalfPoints(int halfPoints) { return int(std::lround(halfPoints / 1.5)); }
// Ties go to the even size: 11 pixels are 16 half points (8 points), as editors at 96 pixels an
// inch have written them.
inline int halfPointsOfPixels(int pixels) { return int(std::nearbyint(pixels * 1.5)); }

// Replaces the document's content by what the RTF text holds; see Rtf.h for what is kept and what
// is skipped. Never throws on malformed input: what cannot be read is left out.
void readRtf(QTextDocument& document, const QString& rtf);

// The text that readRtf puts into a document, as QTextDocument::toPlainText gives it (paragraphs
// end with LF, line breaks are U+2028), read without building the document.
QString readRtfText(const QString& rtf);

} // namespace richtext
