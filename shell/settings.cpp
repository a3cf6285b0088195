// The settings file: section "General" of Tarnwick.txt in the per-user
// application-data folder, read and written one key at a time.
#include "shell/settings.h"

#include <shlobj.h>

#include <string>

#include "engine/deblur_params.h"
#include "engine/deblur_run.h"
#include "shell/unix_path.h"

uint8_t crashedLastTime = 0;
int jpegQuality = kStartupJpegDefault;
int languageCount = 0;
int currentLanguage = 0;
// Only the first languageCount entries are filled by ReadLanguageList; the rest keep what they
// held before.
LanguageEntry languages[kMaxLanguages];

namespace {

const WCHAR kGeneral[] = L"General";

// "<application data>\Tarnwick", created if missing (failure ignored: it usually exists).
void SettingsFolder(WCHAR folder[1024]) {
  WCHAR appData[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
  // In the wide wsprintfW, %S takes a narrow string, which is why the folder name has no L prefix.
  wsprintfW(folder, L"%s\\%S", appData, "Tarnwick");
  CreateDirectoryW(folder, nullptr);
}

std::u16string ReadProfileText(const WCHAR* section,
                               const WCHAR* key,
                               const WCHAR* defaultText,
                               const WCHAR* file) {
  WCHAR buffer[1024];
  // At most 1023 characters arrive, followed by a null, so the conversion below finds its end.
  GetPrivateProfileStringW(section, key, defaultText, buffer, 1024, file);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

// languageCount must be set first: its limit of kMaxLanguages keeps i inside languages and the
// section number inside its 16 characters.
void ReadLanguageList(const WCHAR* localisation) {
  for (int i = 0; i < languageCount; ++i) {
    WCHAR section[16];
    wsprintfW(section, L"%i", i);
    languages[i] = MakeLanguageEntry(ReadProfileText(section, L"Language", L"", localisation),
                                     ReadProfileText(section, L"Acronym", L"", localisation));
  }
}

}  // namespace

// The default is parsed like a stored value: a missing "jpeg" key gives the text "90" and then 90,
// while a key holding "abc" gives 0, not the default.
int ReadProfileNumber(const WCHAR* section,
                      const WCHAR* key,
                      const WCHAR* defaultText,
                      const WCHAR* file) {
  WCHAR buffer[1024];
  GetPrivateProfileStringW(section, key, defaultText, buffer, 1024, file);
  return ReadDecimal(reinterpret_cast<const char16_t*>(buffer));
}

void WriteProfileNumber(const WCHAR* section, const WCHAR* key, int value, const WCHAR* file) {
  // Enough for the longest int: "-2147483648" is 11 characters plus the null.
  WCHAR text[16];
  wsprintfW(text, L"%i", value);
  WritePrivateProfileStringW(section, key, text, file);
}

void SettingsFilePath(WCHAR path[1024]) {
  WCHAR folder[1024];
  SettingsFolder(folder);
  wsprintfW(path, L"%s\\%S.txt", folder, "Tarnwick");
}

namespace {

// The engine's remembered transform plans, beside the settings file. Empty when the
// folder has no native path.
std::string EnginePlansPath() {
  WCHAR folder[1024];
  // This also tries to create the folder, which must exist under Wine for ToNativePath to succeed.
  SettingsFolder(folder);
  WCHAR path[1024];
  wsprintfW(path, L"%s\\fftw3f-wisdom", folder);
  std::string nativePath;
  if (!ToNativePath(path, &nativePath))
    return std::string();
  return nativePath;
}

}  // namespace

void LoadEnginePlans() {
  const std::string path = EnginePlansPath();
  if (!path.empty())
    LoadEngineWisdom(path.c_str());
}

void SaveEnginePlans() {
  const std::string path = EnginePlansPath();
  if (!path.empty())
    SaveEngineWisdom(path.c_str());
}

void LocalisationFilePath(WCHAR path[1024]) {
  WCHAR module[512] = L"";
  GetModuleFileNameW(nullptr, module, 512);
  // This calls the std::u16string overload, not itself: "C:\Apps\T.exe" becomes
  // "C:\Apps/Tarnwick_loc.ini".
  const std::u16string file =
      LocalisationFilePath(std::u16string(reinterpret_cast<char16_t*>(module)));
  lstrcpynW(path, reinterpret_cast<const WCHAR*>(file.c_str()), 1024);
}

void LoadLanguageChoice() {
  WCHAR localisation[1024];
  LocalisationFilePath(localisation);
  // Limited to 0..100 before ReadLanguageList uses it as its loop bound.
  languageCount = LanguageCount(ReadProfileNumber(kGeneral, L"Languages No", L"0", localisation));
  currentLanguage = ReadProfileNumber(kGeneral, L"Language Current", L"0", localisation);
  ReadLanguageList(localisation);
}

void LoadSettings() {
  LoadLanguageChoice();

  WCHAR settings[1024];
  SettingsFilePath(settings);
  // The old mark must be read before the next line overwrites it with 1. SaveSettings puts back 0,
  // so an execution that ends without calling it leaves 1 for the next start to find.
  crashedLastTime = CrashedMark(ReadProfileNumber(kGeneral, L"Crashed Last Time", L"0", settings));
  WritePrivateProfileStringW(kGeneral, L"Crashed Last Time", L"1", settings);
  deblurParams.method = ReadProfileNumber(kGeneral, L"method", L"0", settings);
  deblurParams.powerIndex = ReadProfileNumber(kGeneral, L"power", L"1", settings);
  deblurParams.noiseIndex = ReadProfileNumber(kGeneral, L"noise", L"1", settings);
  jpegQuality = StartupJpegQuality(ReadProfileNumber(kGeneral, L"jpeg", L"90", settings));
}

// The "jpeg" key is not written here, so a change of jpegQuality in memory does not reach the file
// through this call.
void SaveSettings() {
  WCHAR settings[1024];
  SettingsFilePath(settings);
  WritePrivateProfileStringW(kGeneral, L"Crashed Last Time", L"0", settings);
  WriteProfileNumber(kGeneral, L"method", deblurParams.method, settings);
  WriteProfileNumber(kGeneral, L"power", deblurParams.powerIndex, settings);
  WriteProfileNumber(kGeneral, L"noise", deblurParams.noiseIndex, settings);
}
