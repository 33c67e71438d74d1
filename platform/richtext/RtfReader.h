#pragma once
// The RTF reader behind setStoredText (Rtf.h).

#include <QString>

class QTextDocument;

namespace richtext {

// Replaces the document's content by what the RTF text holds; see Rtf.h for what is kept and what
// is skipped. Never throws on malformed input: what cannot be read is left out.
void readRtf(QTextDocument& document, const QString& rtf);

} // namespace richtext
