// The open and save dialogs, reading the chosen picture, and Save As with its JPEG
// quality slider.
#include "shell/file_dialogs.h"

#include <windows.h>

#include <commctrl.h>

#include <commdlg.h>

#include <string>

#include "picture/image_io.h"
#include "resources/resource.h"
#include "shell/open_timing.h"
#include "shell/save_rules.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/ui_text.h"
#include "shell/unix_path.h"

namespace {

// The path of the opened picture, from which Save As proposes its name.
WCHAR currentImagePath[1024];

// Whether the result being saved has 16-bit samples (read by the quality hook).
bool savingSixteenBit = false;

constexpr int kFileTypeList = 1136;  // the save dialog's file type combo (cmb1)

const WCHAR* Wide(const std::u16string& text) {
  return reinterpret_cast<const WCHAR*>(text.c_str());
}

// The system open dialog; false when cancelled.
bool AskForImageFile(HWND owner, WCHAR path[1024]) {
  // Every name under which the four formats are commonly stored.
  static const WCHAR kFilter[] =
      L"*.bmp;*.jpg;*.jpeg;*.jpe;*.tif;*.tiff;*.png\0*.bmp;*.jpg;*.jpeg;*.jpe;*.tif;*.tiff;*.png\0";
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = 1024;
  dialog.lpstrTitle = UiText(kTextOpenDialogTitle);
  dialog.Flags = OFN_EXPLORER | OFN_NOREADONLYRETURN | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  path[0] = 0;
  return GetOpenFileNameW(&dialog) != FALSE;
}

// Reads the file into `picture` and `mask`, empty records (passed through Init).
ImageReadResult ReadPicture(const WCHAR* path, SBxPicBuf& picture, SBxPicBuf& mask) {
  std::string nativePath;
  if (!ToNativePath(path, &nativePath))
    return ImageReadResult::kCannotOpen;
  return ReadImageFile(nativePath, picture, mask);
}

int OpenFailureText(ImageReadResult result) {
  switch (result) {
    case ImageReadResult::kCannotOpen:
      return kTextCannotOpen;
    case ImageReadResult::kTooLarge:
      return kTextTooLarge;
    case ImageReadResult::kCorrupt:
      return kTextCorrupt;
    case ImageReadResult::kUnsupportedLayout:
      return kTextUnsupportedLayout;
    default:
      return kTextFormatNotSupported;
  }
}

// Replaces `destination` by `source` (storage moves, nothing is copied).
void MovePicture(SBxPicBuf& destination, SBxPicBuf& source) {
  CBxPicBufAPI::DoneHeap(destination);
  destination = source;
  CBxPicBufAPI::Init(source);
}

std::u16string FileTypeFilter(bool sixteenBit) {
  std::u16string filter;
  for (int entry = 1; entry <= SaveTypeCount(sixteenBit); ++entry) {
    const std::u16string pattern = SaveTypePattern(sixteenBit, entry);
    filter.append(pattern).append(1, u'\0').append(pattern).append(1, u'\0');
  }
  return filter + u'\0';
}

void ShowQuality(HWND hook, int value) {
  WCHAR text[16];
  wsprintfW(text, L"%u", (unsigned)value);
  SetDlgItemTextW(hook, IDC_QUALITY_VALUE, text);
}

void EnableQualityControls(HWND hook) {
  const LRESULT entry = SendDlgItemMessageW(GetParent(hook), kFileTypeList, CB_GETCURSEL, 0, 0);
  const BOOL enable = !savingSixteenBit && entry == 3;
  for (int id : {IDC_QUALITY_SLIDER, IDC_QUALITY_LABEL, IDC_QUALITY_PERCENT, IDC_QUALITY_VALUE})
    EnableWindow(GetDlgItem(hook, id), enable);
}

UINT_PTR CALLBACK QualityHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND slider = GetDlgItem(hook, IDC_QUALITY_SLIDER);
  switch (message) {
    case WM_INITDIALOG:
      SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(kJpegQualityMin, kJpegQualityMax));
      SendMessageW(slider, TBM_SETPAGESIZE, 0, 0);
      jpegQuality = QualityStartPosition(jpegQuality);
      SendMessageW(slider, TBM_SETPOS, TRUE, jpegQuality);
      ShowQuality(hook, jpegQuality);
      SetDlgItemTextW(hook, IDC_QUALITY_LABEL, UiText(kTextJpegQuality));
      EnableQualityControls(hook);
      break;
    case WM_NOTIFY:
      EnableQualityControls(hook);
      break;
    case WM_HSCROLL:
      if ((HWND)lParam == slider) {
        const int position = (int)SendMessageW(slider, TBM_GETPOS, 0, 0);
        const int value = QualityStep(LOWORD(wParam), position, (short)HIWORD(wParam));
        SendMessageW(slider, TBM_SETPOS, TRUE, value);
        ShowQuality(hook, value);
        jpegQuality = value;
      }
      break;
  }
  return 0;
}

// The save dialog; false when cancelled. `entry` receives the chosen type entry.
bool AskForSaveName(WCHAR path[1024], const SaveProposal& proposal, bool sixteenBit, int* entry) {
  const std::u16string filter = FileTypeFilter(sixteenBit);
  // The dialog wants the default extension without its dot.
  const std::u16string defaultExtension =
      proposal.defaultExtension.empty() ? u"" : proposal.defaultExtension.substr(1);
  lstrcpynW(path, Wide(proposal.fileName), 1024);
  // The dialog starts in the opened file's folder, where the proposed name belongs.
  WCHAR folder[1024];
  lstrcpynW(folder, currentImagePath, 1024);
  WCHAR* slash = nullptr;
  for (WCHAR* p = folder; *p; ++p)
    if (*p == L'\\')
      slash = p;
  if (slash)
    *slash = 0;
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = shellState.mainWindow;
  dialog.hInstance = shellState.instance;
  dialog.lpstrFilter = Wide(filter);
  dialog.nFilterIndex = proposal.presetEntry;
  dialog.lpstrFile = path;
  dialog.nMaxFile = 1024;
  dialog.lpstrInitialDir = slash ? folder : nullptr;
  dialog.lpstrTitle = UiText(kTextSaveDialogTitle);
  dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : Wide(defaultExtension);
  dialog.Flags = OFN_EXPLORER | OFN_NOREADONLYRETURN | OFN_ENABLESIZING | OFN_ENABLETEMPLATE |
                 OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  dialog.lpTemplateName = MAKEINTRESOURCEW(IDD_JPEG_QUALITY);
  dialog.lpfnHook = QualityHook;
  savingSixteenBit = sixteenBit;
  if (!GetSaveFileNameW(&dialog))
    return false;
  *entry = (int)dialog.nFilterIndex;
  return true;
}

// One write of the result, run on a thread of its own so that the window stays
// painted while a large file is compressed.
struct SaveJob {
  const SBxPicBuf* picture;
  const SBxPicBuf* mask;
  std::string target;
  std::string opened;
  int format;
  int quality;
  SaveResult result;
};

DWORD WINAPI SaveWorker(LPVOID parameter) {
  SaveJob* job = (SaveJob*)parameter;
  job->result = TrySavePicture(*job->picture, *job->mask, job->target, job->opened, job->format,
                               job->quality);
  return 0;
}

bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_DROPFILES;
}

// Runs the write while the interface thread keeps painting and answering, with the wait
// cursor and MainWindow disabled: input meanwhile is dropped, so nothing touches the
// pictures being written.
SaveResult SaveWhileResponsive(SaveJob& job) {
  HANDLE thread = CreateThread(nullptr, 0, SaveWorker, &job, 0, nullptr);
  if (!thread) {
    SaveWorker(&job);
    return job.result;
  }
  HWND window = shellState.mainWindow;
  shellState.busyWriting = 1;
  EnableWindow(window, FALSE);
  SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_WAIT));
  bool quit = false;
  int quitCode = 0;
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        quitCode = (int)message.wParam;
        continue;
      }
      if (IsUserInput(message.message))
        continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  CloseHandle(thread);
  EnableWindow(window, TRUE);
  shellState.busyWriting = 0;
  SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
  SetForegroundWindow(window);
  if (quit)
    PostQuitMessage(quitCode);
  return job.result;
}

void SaveWarning(int textKey) {
  MessageBoxW(shellState.mainWindow, UiText(textKey), UiText(kTextWarning), MB_OK | MB_ICONWARNING);
}

// Writes the result; true when the picture itself was written.
bool WriteResult(const WCHAR* target, int format) {
  std::string nativeTarget, nativeOpened;
  if (!ToNativePath(target, &nativeTarget)) {
    SaveWarning(kTextSaveWriteFailed);
    return false;
  }
  // The metadata source may be gone; then the picture is still saved without it.
  if (shellState.currentFile[0] && !ToNativePath(shellState.currentFile, &nativeOpened))
    nativeOpened.clear();
  SaveJob job{&shellState.resultPicture,
              &shellState.alphaPlane,
              nativeTarget,
              nativeOpened,
              format,
              jpegQuality,
              SaveResult::kWriteFailed};
  switch (SaveWhileResponsive(job)) {
    case SaveResult::kSaved:
      return true;
    case SaveResult::kSavedWithoutMetadata:
      SaveWarning(kTextSavedWithoutMetadata);
      return true;
    case SaveResult::kUnsupportedFormat:
      SaveWarning(kTextSaveFormat);
      return false;
    case SaveResult::kBadPicture:
      SaveWarning(kTextSaveBadPicture);
      return false;
    case SaveResult::kWriteFailed:
    default:
      SaveWarning(kTextSaveWriteFailed);
      return false;
  }
}

}  // namespace

void ShowReadFailure(HWND owner, ImageReadResult result) {
  MessageBoxW(
      owner,
      UiText(result == ImageReadResult::kOk ? kTextFormatNotSupported : OpenFailureText(result)),
      nullptr, MB_OK);
}

bool OpenImageFile(WCHAR path[1024]) {
  if (!path[0] && !AskForImageFile(shellState.mainWindow, path))
    return false;
  OpenTimingStart();
  ScopedPic picture, mask;
  const ImageReadResult result = ReadPicture(path, picture.pic, mask.pic);
  OpenTimingRead();
  const bool usable = result == ImageReadResult::kOk &&
                      (picture.pic.comp == 1 || picture.pic.comp == 3) &&
                      (picture.pic.bpc == 8 || picture.pic.bpc == 16);
  if (!usable) {
    ShowReadFailure(shellState.mainWindow, result);
    return false;
  }
  MovePicture(shellState.openedPicture, picture.pic);
  MovePicture(shellState.alphaPlane, mask.pic);
  lstrcpynW(currentImagePath, path, 1024);
  return true;
}

bool ImportPsfFile(SBxPicBuf& picture, SBxPicBuf& mask, WCHAR path[1024]) {
  if (!path[0] && !AskForImageFile(GetActiveWindow(), path))
    return false;
  ScopedPic readPicture, readMask;
  const ImageReadResult result = ReadPicture(path, readPicture.pic, readMask.pic);
  if (result != ImageReadResult::kOk) {
    ShowReadFailure(GetActiveWindow(), result);
    return false;
  }
  MovePicture(picture, readPicture.pic);
  MovePicture(mask, readMask.pic);
  return true;
}

bool SaveResultAs(WCHAR path[1024]) {
  const SBxPicBuf& result = shellState.resultPicture;
  if (!result.data)
    return false;
  const bool sixteenBit = result.bpc == 16;
  const SaveProposal proposal =
      ProposeSaveName(reinterpret_cast<const char16_t*>(currentImagePath), sixteenBit);
  WCHAR settings[1024];
  SettingsFilePath(settings);
  jpegQuality = ReadProfileNumber(L"General", L"jpeg", L"85", settings);
  WCHAR chosen[1024];
  int entry = 0;
  if (!AskForSaveName(chosen, proposal, sixteenBit, &entry))
    return false;
  const SaveTarget target =
      ResolveSaveTarget(reinterpret_cast<const char16_t*>(chosen), entry, sixteenBit);
  if (target.fileName.size() >= 1024) {
    SaveWarning(kTextSaveWriteFailed);
    return false;
  }
  if (!WriteResult(Wide(target.fileName), target.format))
    return false;
  lstrcpynW(path, Wide(target.fileName), 1024);
  WCHAR quality[16];
  wsprintfW(quality, L"%u", (unsigned)jpegQuality);
  WritePrivateProfileStringW(L"General", L"jpeg", quality, settings);
  return true;
}
