// Toolbar, tooltips, pop-up menu, accelerator commands and dropped files.
#include "shell/commands.h"

#include <windows.h>

#include <commctrl.h>

#include "engine/deblur_params.h"
#include "panel/panel.h"
#include "resources/resource.h"
#include "shell/file_dialogs.h"
#include "shell/image_view.h"
#include "shell/main_window.h"
#include "shell/open_timing.h"
#include "shell/resource_images.h"
#include "shell/shell_state.h"
#include "shell/ui_text.h"
#include "shell/zoom_pan.h"

namespace {

constexpr int kZoomPlaceholderWidth = 95;
constexpr int kDropMarker = 99;  // CMD_ZOOM_FIT from the drop handler: no rendering

struct ToolbarButton {
  int command;
  const WCHAR* image;  // PNG resource, or null for a blank button
  bool enabled;
  BYTE style;
};

const ToolbarButton kButtons[] = {
    {CMD_OPEN, L"IDP_FOLDER", true, BTNS_BUTTON},
    {CMD_SAVE_AS, L"IDP_SAVE", true, BTNS_BUTTON},
    {0, nullptr, false, BTNS_SEP},
    {CMD_OUT_OF_FOCUS, L"DEBLUR_FOCUS", true, BTNS_BUTTON},
    {CMD_MOTION, L"DEBLUR_MOTION", true, BTNS_BUTTON},
    {CMD_GAP, nullptr, false, BTNS_BUTTON},
    {CMD_SPACER, nullptr, false, BTNS_BUTTON},
    {CMD_ZOOM_IN, L"IDP_ZOOMIN", true, BTNS_BUTTON},
    {CMD_ZOOM_OUT, L"IDP_ZOOMOUT", true, BTNS_BUTTON},
    {CMD_ZOOM_100, L"IDP_ZOOM100", true, BTNS_BUTTON},
    {CMD_ZOOM_FIT, L"IDP_ZOOMFIT", true, BTNS_BUTTON},
    {CMD_ZOOM_COMBO, nullptr, false, BTNS_BUTTON},
    {CMD_MENU, L"IDP_PICKER", true, BTNS_BUTTON | BTNS_AUTOSIZE},
};

struct Tooltip {
  int command;
  int textKey;
};
const Tooltip kTooltips[] = {
    {CMD_OPEN, kTextTipOpen},
    {CMD_SAVE_AS, kTextTipSaveAs},
    {CMD_ZOOM_IN, kTextTipZoomIn},
    {CMD_ZOOM_OUT, kTextTipZoomOut},
    {CMD_ZOOM_FIT, kTextTipZoomFit},
    {CMD_ZOOM_100, kTextTipZoom100},
    {CMD_ZOOM_COMBO, kTextTipZoomCombo},
    {CMD_OUT_OF_FOCUS, kTextTipOutOfFocus},
    {CMD_MOTION, kTextTipMotion},
};

// Images: each PNG goes into the toolbar's 32-bit image list (which keeps its
// transparency), its greyed copy into the list for disabled buttons.
void AddButtonImages(HWND toolbar, int* imageIndex) {
  HIMAGELIST normal = nullptr;
  HIMAGELIST greyed = nullptr;
  int next = 0;
  for (size_t i = 0; i < sizeof(kButtons) / sizeof(kButtons[0]); ++i) {
    imageIndex[i] = I_IMAGENONE;
    if (!kButtons[i].image)
      continue;
    uint8_t reduced = 0;
    HBITMAP bitmap = LoadPngResource(shellState.instance, kButtons[i].image, &reduced);
    if (!bitmap)
      continue;
    if (!normal) {
      BITMAP info;
      GetObjectW(bitmap, sizeof(info), &info);
      SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(info.bmWidth, info.bmHeight));
      SendMessageW(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(info.bmWidth + 9, info.bmHeight + 9));
      normal = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR32, 0, 1);
      greyed = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR32, 0, 1);
    }
    ImageList_Add(normal, bitmap, nullptr);
    AddGreyedImage(greyed, bitmap);
    DeleteObject(bitmap);
    imageIndex[i] = next++;
  }
  SendMessageW(toolbar, TB_SETIMAGELIST, 0, (LPARAM)normal);
  SendMessageW(toolbar, TB_SETDISABLEDIMAGELIST, 0, (LPARAM)greyed);
}

void SetButtonWidth(HWND toolbar, int command, int width) {
  TBBUTTONINFOW info = {};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_SIZE;
  info.cx = WORD(width);
  SendMessageW(toolbar, TB_SETBUTTONINFOW, command, (LPARAM)&info);
}

bool PanelOpen() {
  return shellState.dropsRefused || deblurParams.progressWindow;
}

// The question about an unsaved result; true when the command may go on.
bool ConfirmDiscard() {
  if (!shellState.resultUnsaved)
    return true;
  return MessageBoxW(shellState.mainWindow, UiText(kTextDiscardUnsaved), UiText(kTextWarning),
                     MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

// After OpenImageFile has read a picture: title, status, result copy, fit, render.
void ShowNewPicture(const WCHAR* path) {
  lstrcpynW(shellState.currentFile, path, 1024);
  SetTitleToFile(path);
  SetStatusText(UiText(kTextViewHint));
  // The previous picture's result and comparison cache go first, so that their memory
  // is free for the new ones.
  CBxPicBufAPI::DoneHeap(shellState.resultPicture);
  ReleaseOpenedCache();
  shellState.isPanning = 0;
  shellState.mouseX = shellState.mouseY = 0;
  shellState.lastDragX = shellState.lastDragY = 0;
  FitPicture(false);
  // The result starts as a copy of the opened picture, so the first paint shows the
  // opened picture (drawn in place where it needs no conversion, else through the
  // result's cache made from it); the result's copy and its cache are made after that
  // paint, and the opened picture's cache when a comparison first needs it.
  const bool uncached = RenderUncached(shellState.openedPicture, shellState.alphaPlane);
  if (!uncached)
    RenderView(true, shellState.openedPicture, kViewSourceResult, true, shellState.alphaPlane);
  RepaintImageArea();
  OpenTimingShown();
  UpdateWindow(shellState.mainWindow);
  CBxPicBufAPI::ReinitHeap(shellState.resultPicture, shellState.openedPicture);
  CBxPicBufAPI::Copy(shellState.resultPicture, shellState.openedPicture);
  if (uncached)
    RenderView(true, shellState.resultPicture, kViewSourceResult, false, shellState.alphaPlane);
  EnableCommand(CMD_SAVE_AS, true);
  EnableCommand(CMD_OUT_OF_FOCUS, true);
  EnableCommand(CMD_MOTION, true);
  EnableWindow(shellState.zoomCombo, TRUE);
  shellState.resultUnsaved = 0;
}

void CommandOpen() {
  if (PanelOpen() || !ConfirmDiscard())
    return;
  WCHAR path[1024] = L"";
  if (OpenImageFile(path))
    ShowNewPicture(path);
}

void CommandSaveAs() {
  if (PanelOpen())
    return;
  WCHAR path[1024] = L"";
  if (SaveResultAs(path)) {
    SetTitleToFile(path);
    shellState.resultUnsaved = 0;
  }
  InvalidateRect(shellState.mainWindow, nullptr, FALSE);
}

void CommandClose() {
  if (PanelOpen() || !ConfirmDiscard())
    return;
  SetStatusText(UiText(kTextOpenHint));
  EnableCommand(CMD_OPEN, true);
  EnableCommand(CMD_SAVE_AS, false);
  EnableCommand(CMD_OUT_OF_FOCUS, false);
  EnableCommand(CMD_MOTION, false);
  imageView.resampleMode = kResampleBilinear;
  CBxPicBufAPI::DoneHeap(shellState.openedPicture);
  CBxPicBufAPI::DoneHeap(shellState.resultPicture);
  CBxPicBufAPI::DoneHeap(shellState.alphaPlane);
  ReleaseViewCaches();
  shellState.resultUnsaved = 0;
  SetTitleToProgram();
  RenderView(true, shellState.resultPicture, kViewSourceNone, true, shellState.alphaPlane);
  RepaintImageArea();
  EnableWindow(shellState.zoomCombo, FALSE);
}

void CommandCorrection(bool motion) {
  if (PanelOpen() || !HasPicture() || !ConfirmDiscard())
    return;
  deblurParams.motionMode = motion;
  const uint32_t bpc = shellState.openedPicture.bpc;
  if (bpc != 8 && bpc != 16) {
    MessageBoxW(shellState.mainWindow, UiText(kTextFormatNotSupported), nullptr, MB_OK);
    return;
  }
  static PanelPictures pictures;
  pictures = PanelPictures{&shellState.openedPicture, &shellState.resultPicture};
  // The panel shows the unprocessed picture in place of a result: that result is gone
  // (the user agreed above), so nothing is unsaved any more.
  if (OpenDeblurPanel(&pictures))
    shellState.resultUnsaved = 0;
}

void CommandAbout() {
  MessageBoxW(shellState.mainWindow,
              L"Tarnwick, Version 2.2 \n"
              L"Sharpens blurred photographs by non-blind deconvolution.\n"
              L"Out of focus and motion correction with Richardson-Lucy methods.",
              UiText(kTextAbout), MB_OK | MB_ICONINFORMATION);
}

void SetMenuLabel(HMENU menu, int command, const WCHAR* text) {
  ModifyMenuW(menu, command, MF_BYCOMMAND | MF_STRING | MF_ENABLED, command, text);
}

void CommandMenu(HWND window) {
  if (PanelOpen())
    return;
  HMENU resource = LoadMenuW(shellState.instance, MAKEINTRESOURCEW(IDM_POPUP));
  HMENU menu = GetSubMenu(resource, 0);
  if (!menu)
    return;
  for (int position = 0; position < 3; ++position)
    ModifyMenuW(menu, position, MF_BYPOSITION | MF_STRING | MF_POPUP,
                (UINT_PTR)GetSubMenu(menu, position), UiText(kTextMenuFile + position));
  WCHAR label[1100];
  wsprintfW(label, L"%s\tCtrl+O", UiText(kTextOpenItem));
  SetMenuLabel(menu, CMD_OPEN, label);
  wsprintfW(label, L"%s\tCtrl+S", UiText(kTextSaveAsItem));
  SetMenuLabel(menu, CMD_SAVE_AS, label);
  SetMenuLabel(menu, CMD_CLOSE, UiText(kTextCloseItem));
  SetMenuLabel(menu, CMD_OPTIONS, UiText(kTextOptionsItem));
  SetMenuLabel(menu, CMD_EXIT, UiText(kTextExitItem));
  SetMenuLabel(menu, CMD_OUT_OF_FOCUS, UiText(kTextOutOfFocusItem));
  SetMenuLabel(menu, CMD_MOTION, UiText(kTextMotionItem));
  SetMenuLabel(menu, CMD_ABOUT, UiText(kTextAboutItem));
  if (!SendMessageW(shellState.toolBar, TB_ISBUTTONENABLED, CMD_SAVE_AS, 0)) {
    for (int command : {CMD_SAVE_AS, CMD_OUT_OF_FOCUS, CMD_MOTION, CMD_CLOSE})
      EnableMenuItem(menu, command, MF_BYCOMMAND | MF_GRAYED);
  }
  RECT button = {};
  const LRESULT index = SendMessageW(shellState.toolBar, TB_COMMANDTOINDEX, CMD_MENU, 0);
  SendMessageW(shellState.toolBar, TB_GETITEMRECT, index, (LPARAM)&button);
  POINT corner = {button.left, button.bottom};
  ClientToScreen(shellState.toolBar, &corner);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, corner.x, corner.y, 0, window,
                 nullptr);
  DestroyMenu(resource);
}

}  // namespace

void CreateToolbar(HWND mainWindow) {
  HWND toolbar =
      CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                      WS_CHILD | WS_VISIBLE | WS_BORDER | TBSTYLE_LIST | TBSTYLE_TOOLTIPS, 0, 0, 0,
                      0, mainWindow, (HMENU)IDC_TOOLBAR, shellState.instance, nullptr);
  shellState.toolBar = toolbar;
  SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolbar, TB_SETINDENT, 7, 0);
  constexpr int count = sizeof(kButtons) / sizeof(kButtons[0]);
  int images[count];
  AddButtonImages(toolbar, images);
  TBBUTTON buttons[count] = {};
  for (int i = 0; i < count; ++i) {
    buttons[i].iBitmap = kButtons[i].style == BTNS_SEP ? 0 : images[i];
    buttons[i].idCommand = kButtons[i].command;
    buttons[i].fsState = kButtons[i].enabled ? TBSTATE_ENABLED : 0;
    buttons[i].fsStyle = kButtons[i].style;
    buttons[i].iString = kButtons[i].command == CMD_MENU ? (INT_PTR)L"Menu" : -1;
  }
  SendMessageW(toolbar, TB_ADDBUTTONSW, count, (LPARAM)buttons);
  SetButtonWidth(toolbar, CMD_ZOOM_COMBO, kZoomPlaceholderWidth);
  SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
  CreateZoomCombo(toolbar);
}

void StretchToolbarSpacer(int clientWidth) {
  HWND toolbar = shellState.toolBar;
  const LRESULT count = SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0);
  RECT last = {}, spacer = {};
  SendMessageW(toolbar, TB_GETITEMRECT, count - 1, (LPARAM)&last);
  SendMessageW(toolbar, TB_GETRECT, CMD_SPACER, (LPARAM)&spacer);
  int width = (spacer.right - spacer.left) + clientWidth - last.right;
  if (width < 1)
    width = 1;
  SetButtonWidth(toolbar, CMD_SPACER, width);
  SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
}

int ToolbarContentWidth() {
  HWND toolbar = shellState.toolBar;
  const LRESULT count = SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0);
  if (count <= 0)
    return 0;
  RECT last = {}, spacer = {};
  SendMessageW(toolbar, TB_GETITEMRECT, count - 1, (LPARAM)&last);
  SendMessageW(toolbar, TB_GETRECT, CMD_SPACER, (LPARAM)&spacer);
  // The spacer shrinks to one pixel; every other button keeps its width.
  return last.right - (spacer.right - spacer.left - 1);
}

void EnableCommand(int command, bool enable) {
  SendMessageW(shellState.toolBar, TB_ENABLEBUTTON, command, MAKELPARAM(enable ? TRUE : FALSE, 0));
}

void EnablePanelLockedCommands(bool enable) {
  EnableCommand(CMD_OPEN, enable);
  EnableCommand(CMD_MENU, enable);
  // Save As and the corrections need a picture, also once the panel has closed.
  const bool withPicture = enable && HasPicture();
  for (int command : {CMD_SAVE_AS, CMD_OUT_OF_FOCUS, CMD_MOTION})
    EnableCommand(command, withPicture);
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  const int command = LOWORD(wParam);
  SetForegroundWindow(window);
  switch (command) {
    case CMD_OPEN:
      CommandOpen();
      return 0;
    case CMD_SAVE_AS:
      CommandSaveAs();
      return 0;
    case CMD_CLOSE:
      CommandClose();
      return 0;
    case CMD_OPTIONS:
      ShowOptions();
      return 0;
    case CMD_EXIT:
      // The same questions as the close box.
      SendMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    case CMD_OUT_OF_FOCUS:
      CommandCorrection(false);
      return 0;
    case CMD_MOTION:
      CommandCorrection(true);
      return 0;
    case CMD_ABOUT:
      CommandAbout();
      return 0;
    case CMD_MENU:
      CommandMenu(window);
      return 0;
    case CMD_HELP:
      return 0;
    case CMD_ZOOM_FIT:
      FitPicture(lParam != kDropMarker);
      return 0;
  }
  if (OnZoomCommand(command, HIWORD(wParam)))
    return 0;
  return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
}

namespace {

// The toolbar's background in the view's dark grey, and light button texts, so that
// the images (drawn for a dark toolbar) read well whatever the system colours are.
LRESULT PaintToolbar(NMTBCUSTOMDRAW* draw) {
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    HBRUSH brush = CreateSolidBrush(RGB(48, 48, 48));
    FillRect(draw->nmcd.hdc, &draw->nmcd.rc, brush);
    DeleteObject(brush);
    return CDRF_NOTIFYITEMDRAW;
  }
  if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    // The system draws hot and pressed buttons light: dark text there.
    const bool light = draw->nmcd.uItemState & (CDIS_HOT | CDIS_SELECTED | CDIS_CHECKED);
    draw->clrText = light ? RGB(20, 20, 20) : RGB(230, 230, 230);
    draw->clrTextHighlight = draw->clrText;
    // Disabled texts are drawn twice, offset, the first time in this colour: the
    // background's, so that only the grey copy shows.
    draw->clrBtnHighlight = RGB(48, 48, 48);
    return CDRF_DODEFAULT;
  }
  return CDRF_DODEFAULT;
}

}  // namespace

LRESULT OnNotify(HWND window, NMHDR* header) {
  if (header->code == NM_CUSTOMDRAW && header->hwndFrom == shellState.toolBar)
    return PaintToolbar((NMTBCUSTOMDRAW*)header);
  if (header->code == TTN_GETDISPINFOW) {
    NMTTDISPINFOW* info = (NMTTDISPINFOW*)header;
    for (const Tooltip& tip : kTooltips) {
      if ((int)header->idFrom == tip.command) {
        info->lpszText = const_cast<WCHAR*>(UiText(tip.textKey));
        info->hinst = nullptr;
      }
    }
    return 0;
  }
  return DefWindowProcW(window, WM_NOTIFY, 0, (LPARAM)header);
}

LRESULT OnDropFiles(HDROP drop) {
  if (shellState.dropsRefused || !ConfirmDiscard()) {
    DragFinish(drop);
    return 0;
  }
  WCHAR path[1024] = L"";
  DragQueryFileW(drop, 0, path, 1024);
  DragFinish(drop);
  if (path[0] && OpenImageFile(path))
    ShowNewPicture(path);
  return 0;
}
