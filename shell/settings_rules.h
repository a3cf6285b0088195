// Reading rules of the settings file and the localisation file (both INI files read
// one key at a time): decimal values, defaults and limits. Portable (no Win32
// types): the native tests reach it; the private-profile calls are in settings.cpp
// and localisation.cpp.
#pragma once

#include <cstdint>
#include <string>

// A value as decimal text: leading blanks and a sign allowed, reading stops at the
// first other character, no digits gives 0. Values beyond the int range saturate.
int ReadDecimal(const char16_t* text);

// The "Crashed Last Time" mark: only the low byte of the stored value counts.
uint8_t CrashedMark(int storedValue);

// The JPEG quality kept at start-up: a stored value below 20 gives 90.
int StartupJpegQuality(int storedValue);
constexpr int kStartupJpegDefault = 90;

// The number of languages listed: at most 100; a negative count lists none.
constexpr int kMaxLanguages = 100;
int LanguageCount(int storedValue);

// A language list entry: its name (at most 1023 characters kept) and acronym (at
// most 15 kept).
struct LanguageEntry {
  std::u16string name;
  std::u16string acronym;
};
LanguageEntry MakeLanguageEntry(const std::u16string& name, const std::u16string& acronym);

// The localisation file beside the program: the executable's folder (cut at the
// last backslash; empty without one) followed by "/Tarnwick_loc.ini".
std::u16string LocalisationFilePath(const std::u16string& executablePath);

// The section of a language: its index in decimal ("0", "1", ...; "-1" for none).
std::u16string LanguageSection(int index);
