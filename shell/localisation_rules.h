// The built-in English texts of the interface, keyed "string1" to "string99".
// Portable (no Win32 types): the native tests reach it.
#pragma once

constexpr int kUiTextCount = 99;

// The English default of "string<n>"; an empty text for the keys no one uses and
// for n outside 1..99.
const char16_t* EnglishDefault(int n);
