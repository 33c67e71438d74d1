#pragma once
// The session text that every remote call sends as its ASession argument: one fixed GUID in braces.

inline constexpr char16_t SessionGuid[] = u"{6F1C2A9E-3B47-4D85-9E20-7A5C1B83D4F6}";
