#pragma once

#include <QString>

namespace text {

// The result text of an operation that went through. Every other result text is a message
// for the user; callers compare exactly.
inline const QString kResultOk = QStringLiteral("OK");

} // namespace text
