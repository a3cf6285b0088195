// Implements shell/ui_text.h: interface texts from Tarnwick_loc.ini in the chosen language, and the
// Options dialog that chooses the language for the next start.
#include <windows.h>

#include "resources/resource.h"
#include "shell/localisation_rules.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/ui_text.h"

namespace {

WCHAR uiTexts[kUiTextCount][1024];

const WCHAR* EnglishText(int n) {
  return reinterpret_cast<const WCHAR*>(EnglishDefault(n));
}

// Reads "string<n>" from the current language's section (English default).
void LoadOneText(int n, const WCHAR* file) {
  WCHAR section[16];
  WCHAR key[16];
  wsprintfW(section, L"%i", currentLanguage);
  wsprintfW(key, L"string%i", n);
  GetPrivateProfileStringW(section, key, EnglishText(n), uiTexts[n - 1], 1024, file);
}

void CentreOverOwner(HWND dialog) {
  HWND owner = GetParent(dialog);
  RECT ownerRect, dialogRect;
  if (!owner || !GetWindowRect(owner, &ownerRect) || !GetWindowRect(dialog, &dialogRect))
    return;
  const int width = dialogRect.right - dialogRect.left;
  const int height = dialogRect.bottom - dialogRect.top;
  const int left = ownerRect.left + (ownerRect.right - ownerRect.left) / 2 - width / 2;
  const int top = ownerRect.top + (ownerRect.bottom - ownerRect.top) / 2 - height / 2;
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void InitOptionsDialog(HWND dialog) {
  CentreOverOwner(dialog);
  HWND list = GetDlgItem(dialog, IDC_LANGUAGE_LIST);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < languageCount; ++i)
    SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)languages[i].name.c_str());
  SendMessageW(list, CB_SETCURSEL, currentLanguage, 0);
  SetWindowTextW(dialog, UiText(kTextOptions));
  SetDlgItemTextW(dialog, IDC_LANGUAGE_LABEL, UiText(kTextSelectLanguage));
  SetDlgItemTextW(dialog, IDOK, UiText(kTextOk));
  SetDlgItemTextW(dialog, IDCANCEL, UiText(kTextCancel));
}

void AcceptOptions(HWND dialog) {
  currentLanguage = (int)SendDlgItemMessageW(dialog, IDC_LANGUAGE_LIST, CB_GETCURSEL, 0, 0);
  WCHAR file[1024];
  LocalisationFilePath(file);
  WriteProfileNumber(L"General", L"Language Current", currentLanguage, file);
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK OptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitOptionsDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        AcceptOptions(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

const WCHAR* UiText(int n) {
  if (n < 1 || n > kUiTextCount)
    return L"";
  return uiTexts[n - 1];
}

void LoadUiText() {
  WCHAR file[1024];
  LocalisationFilePath(file);
  for (int n = 1; n <= kUiTextCount; ++n)
    LoadOneText(n, file);
}

void ShowOptions() {
  const int previousLanguage = currentLanguage;
  LoadLanguageChoice();
  if (DialogBoxParamW(shellState.instance, MAKEINTRESOURCEW(IDD_OPTIONS), shellState.mainWindow,
                      OptionsDialog, 0) != IDOK)
    return;
  WCHAR file[1024];
  LocalisationFilePath(file);
  LoadOneText(47, file);
  LoadOneText(38, file);
  if (currentLanguage != previousLanguage)
    MessageBoxW(shellState.mainWindow, UiText(kTextRestartForLanguage), UiText(kTextReport),
                MB_OK | MB_ICONINFORMATION);
}
