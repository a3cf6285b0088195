// The interface texts: 99 entries keyed "string1" to "string99", loaded from the
// localisation file next to the program in the chosen language, with a built-in
// English default for each. Front-end header (Win32).
#pragma once

#include <windows.h>

// The text keyed "string<n>" (n from 1 to 99); an empty text for other n.
const WCHAR* UiText(int n);

// Fills the table from the section of the current language of Tarnwick_loc.ini.
void LoadUiText();

// The Options command: the language dialog (resource 158).
void ShowOptions();
