// The per-user settings file (Tarnwick.txt in the application-data folder) and the
// language list of the localisation file. Front-end header (Win32).
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/settings_rules.h"

extern uint8_t crashedLastTime;  // the previous execution did not end normally
extern int jpegQuality;          // percent; Save As reads it again from the file
extern int languageCount;        // entries of `languages`, at most 100
extern int currentLanguage;      // index of the chosen language (-1: none)
extern LanguageEntry languages[kMaxLanguages];

// Reads the language list and choice, the crash mark (then marks this execution as
// running), the three deblur choices into deblurParams and the JPEG quality.
void LoadSettings();

// Reads only the language list and the chosen language from the localisation file
// (the Options dialog: the deblur choices made since start-up stay as they are).
void LoadLanguageChoice();

// Marks the execution as ended normally and writes the three deblur choices.
void SaveSettings();

// The transform plans that the engine measured (FFTW wisdom), kept beside the
// settings file so that measuring is paid once per machine, not once per start.
// Missing or unreadable files are ignored; the engine then plans anew.
void LoadEnginePlans();
void SaveEnginePlans();

// Path of the settings file, creating its folder if missing (1024 characters).
void SettingsFilePath(WCHAR path[1024]);

// Path of Tarnwick_loc.ini beside the program (1024 characters).
void LocalisationFilePath(WCHAR path[1024]);

// Reads a decimal value from a private-profile file (default when the key is missing).
int ReadProfileNumber(const WCHAR* section,
                      const WCHAR* key,
                      const WCHAR* defaultText,
                      const WCHAR* file);
void WriteProfileNumber(const WCHAR* section, const WCHAR* key, int value, const WCHAR* file);
