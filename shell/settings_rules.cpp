/*
 * Turns text and numbers read from the INI files into values within their limits, without touching
 * a file: ReadDecimal parses, and the other functions clamp, cut or replace what was read or build
 * paths and section names.
 */
#include "shell/settings_rules.h"

#include <climits>

int ReadDecimal(const char16_t* text) {
  const char16_t* p = text;
  while (*p == u' ' || *p == u'\t')
    ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-')
    negative = *p++ == u'-';
  long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    // Pinned at 2147483648 after each digit, so long digit runs cannot overflow and negation still
    // reaches INT_MIN exactly.
    if (value > INT_MAX)
      value = INT_MAX + 1LL;
  }
  if (negative)
    value = -value;
  if (value > INT_MAX)
    value = INT_MAX;
  if (value < INT_MIN)
    value = INT_MIN;
  return int(value);
}

uint8_t CrashedMark(int storedValue) {
  // A stored 256 gives 0 and 257 gives 1.
  return uint8_t(storedValue & 0xff);
}

int StartupJpegQuality(int storedValue) {
  return storedValue < 20 ? kStartupJpegDefault : storedValue;
}

int LanguageCount(int storedValue) {
  if (storedValue < 0)
    return 0;
  return storedValue > kMaxLanguages ? kMaxLanguages : storedValue;
}

LanguageEntry MakeLanguageEntry(const std::u16string& name, const std::u16string& acronym) {
  return LanguageEntry{name.substr(0, 1023), acronym.substr(0, 15)};
}

std::u16string LocalisationFilePath(const std::u16string& executablePath) {
  const size_t slash = executablePath.rfind(u'\\');
  // Cut without the backslash itself, as the appended name brings its own slash.
  const std::u16string folder =
      slash == std::u16string::npos ? std::u16string() : executablePath.substr(0, slash);
  return folder + u"/Tarnwick_loc.ini";
}

std::u16string LanguageSection(int index) {
  const std::string digits = std::to_string(index);
  return std::u16string(digits.begin(), digits.end());
}
