// Implements panel/deblur_panel.h, the deblur panel (dialog 152): its controls and texts, opening
// and closing, the level of detail, the three lists, the PSF import, and its drawing.
#include "panel/deblur_panel.h"

#include <commctrl.h>

#include "engine/deblur_params.h"
#include "engine/psf.h"
#include "panel/path_rules.h"
#include "resources/resource.h"
#include "shell/file_dialogs.h"
#include "shell/image_view.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/ui_text.h"
#include "skin/draw.h"
#include "skin/skin.h"

// Runs the deblur panel as a dialog procedure over one shared panelState, which is reset on every
// opening and whose window handle is null while no panel is open. User actions arrive in
// DeblurPanelProc, go through OnCommand or OnSlider, change deblurParams or the slider level, and
// end in RequestPreview, which sends a message back to the same window. OnInitDialog has to run
// before the helpers are used, because they all find their controls through panelState.window.
// ClosePanel undoes what the opening set up and hands focus back to the main window.
PanelState panelState;

HWND PanelItem(int id) {
  return GetDlgItem(panelState.window, id);
}

void EnablePanelItem(int id, bool enable) {
  EnableWindow(PanelItem(id), enable);
}

void ShowPanelItem(int id, bool show) {
  ShowWindow(PanelItem(id), show ? SW_SHOW : SW_HIDE);
}

void SendToMainWindow(UINT message) {
  SendMessageW(shellState.mainWindow, message, 0, 0);
}

void FocusPanel() {
  HWND focus = GetFocus();
  HWND panel = panelState.window;
  // A control of the panel that has the focus keeps it, so that the keyboard goes on
  // where the user left it (Tab order, the slider's keys).
  if (panel && focus != panel && !IsChild(panel, focus))
    SetFocus(panel);
}

// Sent, not posted: RefreshPreview has run by the time this returns, so callers must store their
// new settings first.
void RequestPreview() {
  SendMessageW(panelState.window, MSG_REFRESH_PREVIEW, 0, 0);
}

namespace {

// The notification code with which the opening evaluates the lists without
// refreshing the preview.
constexpr WORD kOpeningListEvaluation = 65452;

constexpr COLORREF kChannelFill = RGB(101, 135, 168);
constexpr COLORREF kWarningText = RGB(250, 50, 50);

void SetItemText(int id, int textNumber) {
  SetDlgItemTextW(panelState.window, id, UiText(textNumber));
}

// The "Deblurring method:" label has no id of its own in the template.
HWND MethodLabel() {
  for (HWND child = GetWindow(panelState.window, GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(child);
    // A control id of -1 can come back sign-extended or as the 16-bit value 0xFFFF, so both are
    // accepted. The first such child in z-order wins, so the method label must precede any other
    // control without an id.
    if (id == -1 || id == 0xFFFF)
      return child;
  }
  return nullptr;
}

// Replaces the list's content; the order of textNumbers fixes the index that Selection later
// returns. CB_SETCURSEL sends no change notification to the dialog, so whoever fills a list must
// trigger its evaluation separately.
void FillList(int id, const int* textNumbers, int count, int selection) {
  HWND list = PanelItem(id);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i)
    SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)UiText(textNumbers[i]));
  SendMessageW(list, CB_SETCURSEL, selection, 0);
}

int Selection(int id) {
  return (int)SendMessageW(PanelItem(id), CB_GETCURSEL, 0, 0);
}

void ShowLevel(int level) {
  // Sixteen characters hold any int: at most eleven for the sign and digits, plus the terminator.
  WCHAR text[16];
  wsprintfW(text, L"%d", level);
  SetDlgItemTextW(panelState.window, IDC_DETAIL_VALUE, text);
}

void EnableLevelControls(bool enable) {
  for (int id : {IDC_MOTION_HINT, IDC_DETAIL_SLIDER, IDC_DETAIL_LABEL, IDC_DETAIL_VALUE})
    EnablePanelItem(id, enable);
}

// --- opening ---

BOOL OnInitDialog(HWND window, PanelPictures* pictures) {
  // The reset comes before the handle is stored, since it would wipe it; every PanelItem call
  // below depends on that handle.
  panelState = PanelState();
  panelState.window = window;
  if (pictures)
    panelState.pictures = *pictures;
  panelPointer = PanelPointerState();
  shellState.dropsRefused = 1;

  SBxPicBuf* opened = panelState.pictures.openedPicture;
  SBxPicBuf* result = panelState.pictures.resultPicture;
  // Each opening starts from the unprocessed picture: the result is overwritten with the opened
  // one, and only when both hold pixel data. The redraw that follows must come after this copy to
  // show it.
  if (opened && result && opened->data && result->data)
    CBxPicBufAPI::Copy(*result, *opened);
  SendToMainWindow(MSG_REDRAW_RESULT);

  // An imported PSF does not survive into the next opening: the flag is cleared and its buffer
  // released, which matches the disabled drop button below.
  deblurParams.ownPsf = false;
  CBxPicBufAPI::DoneHeap(deblurParams.psf);
  deblurParams.abortRequested = false;

  SetItemText(IDC_DETAIL_LABEL, kTextSetDetailLevel);
  if (deblurParams.motionMode) {
    ShowPanelItem(IDC_DETAIL_SLIDER, false);
    ShowPanelItem(IDC_DETAIL_VALUE, false);
    ShowPanelItem(IDC_DETAIL_LABEL, false);
    SetWindowTextW(window, UiText(kTextMotionCorrectionLower));
    SetItemText(IDC_MOTION_HINT, kTextMotionHint);
  } else {
    SetWindowTextW(window, UiText(kTextOutOfFocusCorrection));
    ShowPanelItem(IDC_MOTION_HINT, false);
  }
  SetItemText(IDOK, kTextOk);
  SetItemText(IDCANCEL, kTextCancel);

  imageView.previewRegion = nullptr;

  static const int powerTexts[] = {kTextLow, kTextMedium, kTextHigh};
  static const int noiseTexts[] = {kTextClear, kTextMedium, kTextNoisy};
  static const int methodTexts[] = {kTextProgressive, kTextSmoothing};
  FillList(IDC_POWER, powerTexts, 3, PowerSelection(deblurParams.powerIndex));
  FillList(IDC_NOISE, noiseTexts, 3, NoiseSelection(deblurParams.noiseIndex));
  FillList(IDC_METHOD, methodTexts, 2, MethodSelection(deblurParams.method));

  SetWindowTextW(MethodLabel(), UiText(kTextMethodLabel));
  SetItemText(IDC_POWER_LABEL, kTextPowerLabel);
  SetItemText(IDC_NOISE_LABEL, kTextNoiseLabel);
  SetItemText(IDC_IMPORT_PSF, kTextImportPsf);
  SetItemText(IDC_SUGGEST, kTextSuggest);
  EnablePanelItem(IDC_DROP_PSF, false);

  HWND slider = PanelItem(IDC_DETAIL_SLIDER);
  SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(kMinLevel, kMaxLevel));
  // With a page size of 0 the control does not move by itself on a click in the channel;
  // SliderNotification works out the new level from the notification code, and OnSlider sets it.
  SendMessageW(slider, TBM_SETPAGESIZE, 0, 0);
  // Arrow keys move the level by one in the handler itself (as the page clicks do).
  SendMessageW(slider, TBM_SETLINESIZE, 0, 0);
  SendMessageW(slider, TBM_SETPOS, TRUE, kStartLevel);
  ShowLevel(kStartLevel);
  SetItemText(IDC_ABORT, kTextAbort);
  SetItemText(IDC_PREVIEW, kTextPreview);
  CheckDlgButton(window, IDC_PREVIEW, BST_UNCHECKED);
  ShowPanelItem(IDC_ABORT, false);
  ShowPanelItem(IDC_PROGRESS, false);

  // Filling the lists raised no notification, so the evaluation is triggered by hand. It runs the
  // memory check for the selected method and sets the state of the noise controls; the special
  // code keeps it from requesting a preview.
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_METHOD, kOpeningListEvaluation),
               (LPARAM)PanelItem(IDC_METHOD));
  return TRUE;
}

// --- level of detail ---

void OnSlider(WPARAM wParam) {
  HWND slider = PanelItem(IDC_DETAIL_SLIDER);
  int code = LOWORD(wParam);
  int position = (int)SendMessageW(slider, TBM_GETPOS, 0, 0);
  // The high word carries a thumb position only for the thumb notifications. shownLevel passes in
  // the level set last time, so the outcome can be judged against it.
  const SliderOutcome outcome =
      SliderNotification(code, position, (short)HIWORD(wParam), panelState.shownLevel);
  // The resulting level may differ from the position the control reported, so it is written back,
  // and the slider is painted at once, before a preview can keep this thread busy.
  SendMessageW(slider, TBM_SETPOS, TRUE, outcome.level);
  UpdateWindow(slider);
  ShowLevel(outcome.level);
  panelState.shownLevel = outcome.level;
  FocusPanel();
  if (outcome.refresh)
    RequestPreview();
}

// --- lists ---

void OnListChange(bool refresh) {
  // Combo boxes also send WM_COMMAND when they open, close or gain focus, and all of these codes
  // arrive here. Comparing the three selections with the last ones lets only real changes through.
  int selections[3] = {Selection(IDC_POWER), Selection(IDC_NOISE), Selection(IDC_METHOD)};
  if (selections[0] == panelState.lastSelections[0] &&
      selections[1] == panelState.lastSelections[1] &&
      selections[2] == panelState.lastSelections[2])
    return;
  // Stored before the preview request, so that a notification arriving during the refresh compares
  // against the new values.
  for (int i = 0; i < 3; ++i)
    panelState.lastSelections[i] = selections[i];
  RunMemoryCheck(selections[2]);
  // Index 1 is the second entry of methodTexts, the smoothing method; the noise setting is offered
  // only with it. EnableSetupControls tests the same index, so reordering the list means changing
  // both.
  bool smoothing = selections[2] == 1;
  EnablePanelItem(IDC_NOISE, smoothing);
  EnablePanelItem(IDC_NOISE_LABEL, smoothing);
  if (refresh)
    RequestPreview();
}

// --- imported PSF ---

void OnImportPsf() {
  ScopedPic picture, mask;
  WCHAR path[1024] = {0};
  if (!ImportPsfFile(picture.pic, mask.pic, path))
    return;
  // The order matters: the picture is first brought to 8 bits and one component, and
  // PsfFromPicture is called only if that succeeded.
  const bool made = CBxPicBufAPI::ConvertBpcComp(picture.pic, 8, 1) &&
                    PsfFromPicture(deblurParams.psf, picture.pic) == kDeblurDone;
  if (!made) {
    // An all-black or unreadable picture is no kernel: keep the current one.
    ShowKernelFailure();
    return;
  }
  // While an imported PSF is in use the level controls are off, and import and drop swap places,
  // so exactly one of the two buttons is enabled. EnableSetupControls restores this same state
  // from ownPsf after a run.
  EnableLevelControls(false);
  deblurParams.ownPsf = true;
  EnablePanelItem(IDC_DROP_PSF, true);
  EnablePanelItem(IDC_IMPORT_PSF, false);
  RequestPreview();
  // The import button was just disabled and a disabled control gets no keyboard input, so the
  // focus moves on.
  SetFocus(shellState.mainWindow);
}

// Only the flag goes back; the PSF's buffer stays in deblurParams until another import or the next
// opening deals with it.
void OnDropPsf() {
  EnableLevelControls(true);
  EnablePanelItem(IDC_DROP_PSF, false);
  EnablePanelItem(IDC_IMPORT_PSF, true);
  deblurParams.ownPsf = false;
  RequestPreview();
  SetFocus(shellState.mainWindow);
}

// --- drawing ---

COLORREF Colour(int index) {
  return SkinColorOrSystem(index);
}

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// A one-pixel frame: `topLeft` along the top and left edges, `bottomRight` along the
// bottom and right edges.
void DrawFrame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left strips stop one pixel short, so the top right and bottom left corners take
  // the bottomRight colour. For a rectangle 0, 0, 10, 6 the top strip covers x 0 to 8, and the
  // right strip covers x 9 for y 0 to 5.
  FillColour(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillColour(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  FillColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillColour(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// The rectangle is taken by value, so shrinking it for the inner frame leaves the caller's copy
// unchanged.
void DrawDoubleFrame(HDC dc,
                     RECT r,
                     COLORREF outerTopLeft,
                     COLORREF outerBottomRight,
                     COLORREF innerTopLeft,
                     COLORREF innerBottomRight) {
  DrawFrame(dc, r, outerTopLeft, outerBottomRight);
  InflateRect(&r, -1, -1);
  DrawFrame(dc, r, innerTopLeft, innerBottomRight);
}

// The control asks in stages: the answer to the first one requests a call per item. Channel and
// thumb are then drawn here and the control's own drawing is skipped; other items, such as tick
// marks, keep the default.
LRESULT OnSliderCustomDraw(NMCUSTOMDRAW* draw) {
  if (draw->dwDrawStage == CDDS_PREPAINT)
    return CDRF_NOTIFYITEMDRAW;
  if (draw->dwDrawStage != CDDS_ITEMPREPAINT)
    return CDRF_DODEFAULT;
  HDC dc = draw->hdc;
  if (draw->dwItemSpec == TBCD_CHANNEL) {
    RECT channel = draw->rc;
    channel.bottom += 1;
    DrawDoubleFrame(dc, channel, Colour(COLOR_BTNSHADOW), Colour(COLOR_BTNHIGHLIGHT),
                    Colour(COLOR_3DDKSHADOW), Colour(COLOR_3DLIGHT));
    RECT thumb;
    SendMessageW(draw->hdr.hwndFrom, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
    // Inside the outer frame, so that the fill shows in Wine's thin channel.
    RECT filled{channel.left + 1, channel.top + 1, thumb.left, channel.bottom - 1};
    // Near the lowest level the thumb can cover the start of the channel. With channel.left 8 and
    // thumb.left 8 the fill would run from 9 to 8, so nothing is drawn.
    if (filled.right > filled.left) {
      if (IsWindowEnabled(draw->hdr.hwndFrom))
        FillColour(dc, filled, kChannelFill);
      else
        FillRect(dc, &filled, SkinBrushOrSystem(COLOR_3DDKSHADOW));
    }
    return CDRF_SKIPDEFAULT;
  }
  if (draw->dwItemSpec == TBCD_THUMB) {
    RECT thumb = draw->rc;
    DrawDoubleFrame(dc, thumb, Colour(COLOR_3DLIGHT), Colour(COLOR_3DDKSHADOW),
                    Colour(COLOR_BTNHIGHLIGHT), Colour(COLOR_BTNSHADOW));
    InflateRect(&thumb, -2, -2);
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    return CDRF_SKIPDEFAULT;
  }
  return CDRF_DODEFAULT;
}

// Paints the background through an off-screen bitmap; the children (clipped out by
// the dialog's WS_CLIPCHILDREN) paint themselves.
void OnPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  {
    // The inner block ends the off-screen object's life before EndPaint gives up the dc it was
    // made from.
    OffscreenDraw offscreen(dc, client.right, client.bottom);
    if (offscreen.ok()) {
      FillRect(offscreen.dc(), &client, SkinBrushOrSystem(COLOR_BTNFACE));
      offscreen.Copy(dc, 0, 0, client.right, client.bottom, 0, 0);
    } else {
      FillRect(dc, &client, SkinBrushOrSystem(COLOR_BTNFACE));
    }
  }
  EndPaint(window, &paint);
}

// A dialog procedure's return value mostly just says whether the message was handled; the actual
// result has to be stored in DWLP_MSGRESULT, with TRUE returned afterwards.
INT_PTR Answer(HWND window, LRESULT result) {
  SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR OnCommand(WPARAM wParam) {
  int id = LOWORD(wParam);
  switch (id) {
    case IDC_POWER:
    case IDC_NOISE:
    case IDC_METHOD:
      OnListChange(HIWORD(wParam) != kOpeningListEvaluation);
      return TRUE;
    case IDC_PREVIEW:
      OnPreviewToggled();
      return TRUE;
    case IDC_IMPORT_PSF:
      OnImportPsf();
      return TRUE;
    case IDC_DROP_PSF:
      OnDropPsf();
      return TRUE;
    case IDC_SUGGEST:
      OnSuggest();
      return TRUE;
    case IDC_ABORT:
      OnAbort();
      return TRUE;
    case IDOK:
      OnOk();
      return TRUE;
    case IDCANCEL:
      OnCancel();
      return TRUE;
    case CMD_DUPLICATE_POINT:
      OnDuplicatePoint();
      return TRUE;
    case CMD_DELETE_POINT:
      OnDeletePoint();
      return TRUE;
  }
  return FALSE;
}

}  // namespace

int CurrentLevel() {
  return (int)SendMessageW(PanelItem(IDC_DETAIL_SLIDER), TBM_GETPOS, 0, 0);
}

void ShowKernelFailure() {
  MessageBoxW(panelState.window, UiText(kTextKernelFailed), UiText(kTextWarning),
              MB_OK | MB_ICONWARNING);
}

// Disabling turns everything here off; enabling restores what the current state allows. With an
// imported PSF, enable = true leaves the level controls and the import button off and the drop
// button on; without one it is the reverse.
void EnableSetupControls(bool enable) {
  bool own = deblurParams.ownPsf;
  EnableLevelControls(enable && !own);
  EnablePanelItem(IDC_PREVIEW, enable);
  EnablePanelItem(IDC_SUGGEST, enable);
  EnablePanelItem(IDC_IMPORT_PSF, enable && !own);
  EnablePanelItem(IDC_DROP_PSF, enable && own);
  EnableWindow(MethodLabel(), enable);
  EnablePanelItem(IDC_METHOD, enable);
  EnablePanelItem(IDC_POWER_LABEL, enable);
  EnablePanelItem(IDC_POWER, enable);
  bool noise = enable && Selection(IDC_METHOD) == 1;
  EnablePanelItem(IDC_NOISE, noise);
  EnablePanelItem(IDC_NOISE_LABEL, noise);
}

void ClosePanel() {
  HWND window = panelState.window;
  // Makes a second call harmless once the handle has been cleared.
  if (!window)
    return;
  ReleasePath(imageView.path);
  imageView.previewRegion = nullptr;
  panelPointer = PanelPointerState();
  // Cleared before DestroyWindow, so code reached during the destruction finds no panel and a
  // nested ClosePanel returns at once. The local copy serves the remaining calls.
  panelState.window = nullptr;
  DestroyWindow(window);
  UndockPane(docker, window);
  EnablePanelLockedCommands(true);
  deblurParams.progressWindow = nullptr;
  shellState.dropsRefused = 0;
  SetFocus(shellState.mainWindow);
  SendToMainWindow(MSG_REDRAW_RESULT);
}

INT_PTR CALLBACK DeblurPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(window, (PanelPictures*)lParam);
    case WM_HSCROLL:
      if ((HWND)lParam == GetDlgItem(window, IDC_DETAIL_SLIDER))
        OnSlider(wParam);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(wParam);
    // Answering TRUE stops further processing, so the default handling does not replace the cursor
    // chosen by HandlePanelCursor.
    case WM_SETCURSOR:
      HandlePanelCursor(lParam);
      return Answer(window, TRUE);
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL:
      SendMessageW(shellState.mainWindow, message, wParam, lParam);
      return TRUE;
    case MSG_REFRESH_PREVIEW:
      RefreshPreview();
      return TRUE;
    case MSG_DEBLUR_DONE:
      OnRunDone();
      return TRUE;
    case MSG_DEBLUR_ABORTED:
      // Any code other than kDeblurRefused counts as an abort.
      OnRunStopped(wParam == kDeblurRefused ? kDeblurRefused : kDeblurAborted);
      return TRUE;
    case WM_NOTIFY: {
      NMHDR* header = (NMHDR*)lParam;
      if (header->idFrom == IDC_DETAIL_SLIDER && header->code == NM_CUSTOMDRAW)
        return Answer(window, OnSliderCustomDraw((NMCUSTOMDRAW*)lParam));
      return FALSE;
    }
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID((HWND)lParam) == IDC_MEMORY_WARNING) {
        HDC dc = (HDC)wParam;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kWarningText);
        // For this message the brush is returned directly, not through Answer. It belongs to the
        // system, so nobody has to delete it.
        return (INT_PTR)GetSysColorBrush(COLOR_MENU);
      }
      return FALSE;
    case WM_PAINT:
      OnPaint(window);
      return TRUE;
    // OnPaint fills the whole client area itself; reporting the background as erased avoids a
    // separate erase and its flicker.
    case WM_ERASEBKGND:
      return Answer(window, TRUE);
    case WM_DESTROY:
      // The shell also destroys a panel itself (the throw-away one that sizes the
      // docker): forget it so that nothing later talks to a dead window.
      if (panelState.window == window)
        panelState.window = nullptr;
      return FALSE;
  }
  return FALSE;
}
