// Zoom and pan: every change of the view transform, and the input that goes to the
// deblur panel instead.
#include "shell/zoom_pan.h"

#include <windows.h>

#include <commctrl.h>

#include <windowsx.h>

#include "engine/deblur_params.h"
#include "panel/panel.h"
#include "resources/resource.h"
#include "shell/image_view.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/view_rules.h"
#include "shell/zoom_rules.h"

namespace {

// The step is in window pixels, not picture pixels, because PanBy adds it to the view anchor. One
// key press therefore moves the picture 50 pixels on screen at any zoom.
constexpr int kPanStep = 50;

// Null means that there is no panel; callers test for that before they send it anything or act on
// motion mode.
HWND PanelWindow() {
  return (HWND)deblurParams.progressWindow;
}

// Shows the zoom in the combo's edit field and gives MainWindow the focus back.
void ShowZoom() {
  char text[32];
  FormatZoomText(shellState.viewZoom, text, sizeof(text));
  WCHAR wide[32];
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 32);
  SetWindowTextW(shellState.zoomCombo, wide);
  SetFocus(shellState.mainWindow);
}

// Anchors that go with the new zoom must be stored before this call, because it redraws at once.
// No limit is applied here: list, typed and wheel values arrive already bounded by the zoom rules.
void SetZoom(double zoom) {
  shellState.viewZoom = zoom;
  ShowZoom();
  RedrawView();
}

// Both anchors stay as they are, so the picture point at the view anchor keeps its place while the
// rest grows or shrinks around it.
void ZoomBy(double factor) {
  if (!HasPicture())
    return;
  SetZoom(shellState.viewZoom * factor);
}

void Zoom100() {
  if (!HasPicture())
    return;
  // Only the view anchor of the fit is used. The image anchor is kept, so the picture point that
  // was anchored before moves to the middle of the fit area. ComputeFit wants the client's bottom
  // edge, hence the status bar height added to the image area's bottom.
  const FitResult fit =
      ComputeFit(shellState.openedPicture.width, shellState.openedPicture.height, DockerLeft(),
                 ToolbarBottom(), ImageArea().bottom + StatusBarHeight());
  shellState.viewAnchorX = fit.viewAnchorX;
  shellState.viewAnchorY = fit.viewAnchorY;
  SetZoom(1.0);
}

void PanBy(double dx, double dy) {
  shellState.viewAnchorX += dx;
  shellState.viewAnchorY += dy;
  RedrawView();
}

void SelectZoomFromList() {
  const LRESULT index = SendMessageW(shellState.zoomCombo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers -1 when no entry is selected; the zoom then stays unchanged.
  if (index < 0)
    return;
  shellState.lastDragX = shellState.lastDragY = 0;
  SetZoom(ZoomListValue(int(index)));
}

// Input over the view goes to the panel while it drags its region, or while a
// path point is under the cursor in motion mode.
bool ForwardToPanel(UINT message) {
  HWND panel = PanelWindow();
  if (!panel)
    return false;
  if (panelPointer.dragMode != 1 && !(deblurParams.motionMode && panelPointer.hoverIndex >= 0))
    return false;
  // The mouse message travels in the high word of a cursor request, the place where Windows itself
  // puts it; the low word, the hit test, is 0. SendMessageW returns only after the panel has
  // handled it, so callers may read panelPointer straight afterwards. A true result means that the
  // view must not act on the input as well.
  SendMessageW(panel, WM_SETCURSOR, 0, MAKELPARAM(0, message));
  return true;
}

// Tests where a pan may begin: left of the docker, from 2 pixels below the toolbar, as in
// ComputeFit, down to the status bar.
bool InDragStartArea(int x, int y) {
  RECT client;
  GetClientRect(shellState.mainWindow, &client);
  return x >= 0 && x <= DockerLeft() && y >= ToolbarBottom() + 2 &&
         y <= client.bottom - StatusBarHeight();
}

// Tests where a pan already begun may go on. The vertical range comes from the docker window,
// converted from screen to client coordinates, or from the whole client area when there is no
// docker.
bool InDragArea(int x, int y) {
  RECT dock = {};
  if (docker.window) {
    GetWindowRect(docker.window, &dock);
    MapWindowPoints(nullptr, shellState.mainWindow, (POINT*)&dock, 2);
  } else {
    GetClientRect(shellState.mainWindow, &dock);
    dock.left = dock.right;
  }
  return x >= 0 && x <= DockerLeft() && y >= dock.top && y <= dock.bottom;
}

void SetInsertionCursor(bool crosshair) {
  HCURSOR cursor = LoadCursorW(nullptr, crosshair ? (LPCWSTR)IDC_CROSS : (LPCWSTR)IDC_ARROW);
  SetCursor(cursor);
  // SetCursor alone lasts only until the next mouse move, when default handling puts the class
  // cursor back. So the class cursor is changed too, for the panel and the docker as well, since
  // the mouse may be over them.
  SetClassLongPtrW(shellState.mainWindow, GCLP_HCURSOR, (LONG_PTR)cursor);
  if (HWND panel = PanelWindow())
    SetClassLongPtrW(panel, GCLP_HCURSOR, (LONG_PTR)cursor);
  if (docker.window)
    SetClassLongPtrW(docker.window, GCLP_HCURSOR, (LONG_PTR)cursor);
}

LRESULT CALLBACK ZoomComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CB_GETDROPPEDSTATE) {
    // The typed text is applied before the query goes on to the combo's own procedure, which still
    // answers it.
    SendMessageW(shellState.mainWindow, MSG_APPLY_ZOOM_TEXT, 0, 0);
  } else if (message == WM_MOUSEWHEEL) {
    // The combo would change its selection on a wheel turn, so the message is swallowed. With the
    // focus moved, later turns go to the main window and zoom the view.
    SetFocus(shellState.mainWindow);
    return 0;
  }
  return CallWindowProcW(shellState.zoomComboProc, combo, message, wParam, lParam);
}

}  // namespace

void CreateZoomCombo(HWND toolbar) {
  RECT placeholder = {};
  SendMessageW(toolbar, TB_GETRECT, CMD_ZOOM_COMBO, (LPARAM)&placeholder);
  // The toolbar is the parent, so the button rectangle can be used as it is. The height includes
  // the drop-down list, which is why 192 pixels are added to the button's height.
  HWND combo = CreateWindowExW(
      0, WC_COMBOBOXW, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
      placeholder.left + 5, placeholder.top + 8, placeholder.right - placeholder.left - 10,
      placeholder.bottom - placeholder.top + 192, toolbar, (HMENU)CMD_ZOOM_COMBO,
      shellState.instance, nullptr);
  shellState.zoomCombo = combo;
  HFONT font =
      CreateFontW(16, 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH, L"Tahoma");
  // The combo does not take ownership of the font, so the font must live as long as the combo uses
  // it.
  SendMessageW(combo, WM_SETFONT, (WPARAM)font, FALSE);
  // The combo is created without sorting, so entry i stays at position i. SelectZoomFromList
  // depends on this when it passes the selected index to ZoomListValue.
  for (int i = 0; i < kZoomListCount; ++i) {
    WCHAR text[16];
    MultiByteToWideChar(CP_ACP, 0, ZoomListText(i), -1, text, 16);
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)text);
  }
  SendMessageW(combo, CB_SETCURSEL, kZoomListDefault, 0);
}

// Call this once, after CreateZoomCombo. A second call would save ZoomComboProc as its own
// predecessor, and CallWindowProcW would then recurse without end.
void SubclassZoomCombo() {
  shellState.zoomComboProc =
      (WNDPROC)SetWindowLongPtrW(shellState.zoomCombo, GWLP_WNDPROC, (LONG_PTR)ZoomComboProc);
  EnableWindow(shellState.zoomCombo, FALSE);
}

void PlaceZoomCombo() {
  RECT placeholder = {};
  SendMessageW(shellState.toolBar, TB_GETRECT, CMD_ZOOM_COMBO, (LPARAM)&placeholder);
  // The offsets 5 and 8 must match those in CreateZoomCombo, or the combo would jump the first
  // time it is placed again.
  SetWindowPos(shellState.zoomCombo, nullptr, placeholder.left + 5, placeholder.top + 8, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FitPicture(bool render) {
  if (!HasPicture())
    return;
  RECT client;
  GetClientRect(shellState.mainWindow, &client);
  const FitResult fit = ComputeFit(shellState.openedPicture.width, shellState.openedPicture.height,
                                   DockerLeft(), ToolbarBottom(), client.bottom);
  shellState.imageAnchorX = fit.imageAnchorX;
  shellState.imageAnchorY = fit.imageAnchorY;
  shellState.mouseX = shellState.mouseY = 0;
  shellState.lastDragX = shellState.lastDragY = 0;
  shellState.viewAnchorX = fit.viewAnchorX;
  shellState.viewAnchorY = fit.viewAnchorY;
  // The zoom is stored directly instead of through SetZoom, which would redraw even when render is
  // false. ShowZoom still runs in both cases, so the focus goes to the main window either way.
  shellState.viewZoom = fit.zoom;
  ShowZoom();
  if (render)
    RedrawView();
}

void ApplyZoomText() {
  // Room for 9 characters and the terminator, which matches the 9 characters that ParseZoomText
  // reads at most.
  WCHAR text[10] = {};
  GetWindowTextW(shellState.zoomCombo, text, 10);
  double percent;
  if (!ParseZoomText(reinterpret_cast<const char16_t*>(text), &percent)) {
    // Invalid text is replaced by the zoom in force, which stays unchanged.
    ShowZoom();
    return;
  }
  shellState.lastDragX = shellState.lastDragY = 0;
  // The parsed value is a percentage and the view zoom a factor: "150" gives 1.5, and "5" is
  // raised to 10 and gives 0.1.
  SetZoom(percent / 100);
}

bool OnZoomCommand(int command, int notification) {
  switch (command) {
    case CMD_ZOOM_IN:
      ZoomBy(kZoomStep);
      return true;
    case CMD_ZOOM_OUT:
      ZoomBy(kZoomStepDown);
      return true;
    case CMD_ZOOM_100:
      Zoom100();
      return true;
    case CMD_ZOOM_COMBO:
      if (notification == CBN_SELCHANGE)
        SelectZoomFromList();
      // Closing the list returns the focus even when no new entry was picked.
      if (notification == CBN_CLOSEUP)
        SetFocus(shellState.mainWindow);
      return true;
    case CMD_PAN_LEFT:
      PanBy(-kPanStep, 0);
      return true;
    case CMD_PAN_RIGHT:
      PanBy(kPanStep, 0);
      return true;
    case CMD_PAN_UP:
      PanBy(0, -kPanStep);
      return true;
    case CMD_PAN_DOWN:
      PanBy(0, kPanStep);
      return true;
  }
  return false;
}

LRESULT OnMouseMove(HWND, WPARAM wParam, LPARAM lParam) {
  if (ForwardToPanel(WM_MOUSEMOVE))
    return 0;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  shellState.mouseX = x;
  shellState.mouseY = y;
  if (InDragArea(x, y) && (wParam & MK_LBUTTON) && shellState.isPanning) {
    // Dividing by the zoom turns window pixels into picture pixels, so the picture follows the
    // cursor. At zoom 2, a drag of 10 pixels to the right lowers the image anchor by 5.
    shellState.imageAnchorX += (shellState.lastDragX - x) / shellState.viewZoom;
    shellState.imageAnchorY += (shellState.lastDragY - y) / shellState.viewZoom;
    RedrawView();
    // The last position advances only with a step that was applied. If the cursor leaves the area
    // and comes back with the button still down, the next step covers the whole distance and the
    // picture catches up.
    shellState.lastDragX = x;
    shellState.lastDragY = y;
  }
  return 0;
}

LRESULT OnLeftButtonDown(HWND window, WPARAM wParam, LPARAM lParam) {
  if (ForwardToPanel(WM_LBUTTONDOWN)) {
    // The drag's moves and release come here wherever the mouse goes, also beyond
    // the window, so that the drag always ends.
    if (panelPointer.dragMode != 0)
      SetCapture(window);
    return 0;
  }
  // A Ctrl+click in motion mode inserts a path point: the panel sees it through the
  // cursor request that follows, so it does not start a pan.
  if (PanelWindow() && deblurParams.motionMode && (wParam & MK_CONTROL))
    return 0;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  shellState.mouseX = x;
  shellState.mouseY = y;
  if (InDragStartArea(x, y)) {
    // With the capture, the release reaches this window even outside its borders, so
    // OnLeftButtonUp can end the pan.
    SetCapture(window);
    shellState.isPanning = 1;
    shellState.lastDragX = x;
    shellState.lastDragY = y;
  }
  return 0;
}

LRESULT OnLeftButtonUp() {
  // While the mouse is captured no cursor notification reports the release: the panel
  // is told here.
  if (PanelWindow() && panelPointer.dragMode != 0)
    SendMessageW(PanelWindow(), WM_SETCURSOR, 0, MAKELPARAM(0, WM_LBUTTONUP));
  // Ends the capture of a pan or of a panel drag, and does nothing when neither took it.
  ReleaseCapture();
  shellState.isPanning = 0;
  return 0;
}

LRESULT OnLeftDoubleClick() {
  FitPicture(true);
  shellState.isPanning = 0;
  return 0;
}

LRESULT OnRightButton(bool down) {
  if (panelPointer.pointMenuPress) {
    // The press opened the point menu; the menu has taken its release.
    panelPointer.pointMenuPress = false;
    // Only the press is dropped. A release that finds the flag set goes on and shows the result
    // picture as usual.
    if (down)
      return 0;
  }
  // The opened picture's cache is made at the first comparison after opening.
  if (down && shellState.openedPicture.data)
    RenderView(!imageView.openedCache.data, shellState.openedPicture, kViewSourceOpened, true,
               shellState.alphaPlane);
  // Holding the button shows the opened picture and letting go brings the result back; without a
  // result there is nothing to render here.
  if (!down && shellState.resultPicture.data)
    RenderView(false, shellState.resultPicture, kViewSourceResult, true, shellState.alphaPlane);
  RepaintImageArea();
  return 0;
}

LRESULT OnMouseWheel(HWND window, WPARAM wParam, LPARAM lParam) {
  // A zoom in the middle of a pan would replace the anchors that the drag is moving.
  if (!HasPicture() || shellState.isPanning)
    return 0;
  POINT cursor = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // Wheel messages carry screen coordinates, unlike the other mouse messages handled here.
  ScreenToClient(window, &cursor);
  // The map must be taken before the anchors change, since it describes the view as it is on
  // screen now.
  const CBxPicMap map = CurrentViewMap();
  int x0, y0, x1, y1;
  map.MapPointSrcToDst(&x0, &y0, 0, 0);
  map.MapPointSrcToDst(&x1, &y1, shellState.openedPicture.width, shellState.openedPicture.height);
  int x = cursor.x, y = cursor.y;
  // A cursor beside the picture is moved to the nearest point on its edge, so the zoom is centred
  // on a point of the picture.
  ClampPointToRect(&x, &y, x0, y0, x1, y1);
  shellState.mouseX = x;
  shellState.mouseY = y;
  // The picture point under the cursor and its window position become the two anchors. Set
  // together, they keep that point under the cursor while the zoom changes.
  map.MapPointDstToSrc(&shellState.imageAnchorX, &shellState.imageAnchorY, x, y);
  shellState.viewAnchorX = x;
  shellState.viewAnchorY = y;
  SetZoom(WheelZoom(shellState.viewZoom, GET_WHEEL_DELTA_WPARAM(wParam),
                    shellState.openedPicture.width, shellState.openedPicture.height));
  return 0;
}

LRESULT OnKeyDown() {
  // The high bit of GetKeyState is set while the key is down.
  if ((GetKeyState(VK_CONTROL) & 0x8000) && deblurParams.motionMode && PanelWindow())
    SetInsertionCursor(true);
  return 0;
}

LRESULT OnKeyUp() {
  // Ctrl itself is tested, not the key that was released, so letting go of another key while Ctrl
  // is held keeps the crosshair.
  if (!(GetKeyState(VK_CONTROL) & 0x8000) && deblurParams.motionMode && PanelWindow())
    SetInsertionCursor(false);
  return 0;
}
