// Implements the motion path editing of panel/deblur_panel.h: the dispatch of the mouse events that
// MainWindow forwards as cursor notifications, Ctrl+click insertion, the hit test, point drags, the
// point menu with "Duplicate" and "Delete", and the shared cursor.
#include "engine/deblur_params.h"
#include "panel/deblur_panel.h"
#include "panel/path_rules.h"
#include "shell/image_view.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/ui_text.h"

namespace {

MotionPath& Path() {
  return imageView.path;
}

bool ClearSelection() {
  bool changed = false;
  for (uint32_t i = 0; i < Path().count; ++i) {
    if (Path().points[i].selected)
      changed = true;
    Path().points[i].selected = 0;
  }
  return changed;
}

// The image area: left of the docker and level with it, edges included.
bool InImageArea(int x, int y) {
  RECT dockerRect;
  GetWindowRect(docker.window, &dockerRect);
  POINT topLeft{dockerRect.left, dockerRect.top};
  POINT bottomRight{dockerRect.right, dockerRect.bottom};
  ScreenToClient(shellState.mainWindow, &topLeft);
  ScreenToClient(shellState.mainWindow, &bottomRight);
  return x >= 0 && x <= topLeft.x && y >= topLeft.y && y <= bottomRight.y;
}

void ShowPointMenu() {
  POINT cursor;
  GetCursorPos(&cursor);
  HMENU menu = CreatePopupMenu();
  if (!menu)
    return;
  AppendMenuW(menu, MF_STRING, CMD_DUPLICATE_POINT, UiText(kTextDuplicate));
  AppendMenuW(menu, MF_STRING, CMD_DELETE_POINT, UiText(kTextDelete));
  int point = panelPointer.hoverIndex;
  panelState.popupMenu = menu;
  panelPointer.pointMenuPress = true;
  UINT command = (UINT)TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RIGHTBUTTON | TPM_RETURNCMD,
      cursor.x, cursor.y, 0, panelState.window, nullptr);
  DestroyMenu(menu);
  panelState.popupMenu = nullptr;
  // The menu took the button's release: the view must show the result, not the
  // unprocessed picture of a comparison.
  SendToMainWindow(MSG_REDRAW_OVERLAY);
  // The chosen item goes to the panel as its command at once, for the point under
  // the cursor when the menu opened (a posted command could meet a hover index that
  // a mouse move has changed meanwhile).
  if (command) {
    panelPointer.hoverIndex = point;
    SendMessageW(panelState.window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  }
}

// True while the primary (logical left) mouse button is held.
bool PrimaryButtonDown() {
  int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(key) & 0x8000) != 0;
}

// Ctrl held in motion mode. Returns true when the event is fully handled.
bool HandleCtrl(int event, int x, int y) {
  SetSharedCursor(IDC_CROSS);
  if (event != WM_LBUTTONDOWN) {
    ClearSelection();
    SendToMainWindow(MSG_REDRAW_OVERLAY);
    return true;
  }
  uint32_t now = GetTickCount();
  if (!InsertionAllowed(now, panelState.lastClickTick))
    return false;
  panelState.lastClickTick = now;
  double px, py;
  ViewMap().MapPointDstToSrc(&px, &py, x, y);
  if (!AppendPathPoint(Path(), px, py))
    return true;
  SendToMainWindow(MSG_REDRAW_OVERLAY);
  if (PreviewChecked() && Path().count > 1)
    RequestPreview();
  return true;
}

void UpdateHover(int x, int y) {
  SendToMainWindow(MSG_UPDATE_PATH_SCREEN);
  const ScreenPoints& screen = imageView.screenPoints;
  // The screen points follow the path; until the view has mapped them, map here.
  int hit = -1;
  if (screen.items && screen.count == Path().count) {
    hit = HitTestPath(screen.items, screen.count, x, y);
  }
  panelPointer.hoverIndex = hit;
  if (hit >= 0) {
    SetSharedCursor(IDC_HAND);
    if (!Path().points[hit].selected) {
      ClearSelection();
      Path().points[hit].selected = 1;
      SendToMainWindow(MSG_REDRAW_OVERLAY);
    }
  } else if (ClearSelection()) {
    SendToMainWindow(MSG_REDRAW_OVERLAY);
  }
}

// Ends a region or point drag where the pointer was last over the view, and
// recomputes the preview there.
void EndDrag() {
  const int mode = panelPointer.dragMode;
  panelPointer.dragMode = 0;
  if (mode == 1 || (mode == 2 && PreviewChecked() && Path().count > 1))
    RequestPreview();
}

}  // namespace

CBxPicMap ViewMap() {
  return CurrentViewMap();
}

void SetSharedCursor(LPCWSTR id) {
  HCURSOR cursor = LoadCursorW(nullptr, id);
  SetCursor(cursor);
  for (HWND window : {shellState.mainWindow, panelState.window, docker.window})
    if (window)
      SetClassLongPtrW(window, GCLP_HCURSOR, (LONG_PTR)cursor);
}

void HandlePanelCursor(LPARAM lParam) {
  if (panelState.jobRunning || panelState.popupMenu)
    return;
  int event = HIWORD(lParam);
  // A drag whose button was released where the panel does not hear it (over the
  // panel, outside the window) ends at the next move, as if released here; the point
  // or region would otherwise follow the mouse with no button held.
  if (panelPointer.dragMode != 0 && event == WM_MOUSEMOVE && !PrimaryButtonDown())
    event = WM_LBUTTONUP;
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(shellState.mainWindow, &cursor);
  int x = cursor.x, y = cursor.y;
  if (!InImageArea(x, y)) {
    // A release outside the view still ends a drag, and recomputes once.
    if (event == WM_LBUTTONUP && panelPointer.dragMode != 0)
      EndDrag();
    SetSharedCursor(IDC_ARROW);
    return;
  }
  bool motion = deblurParams.motionMode;
  bool ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
  if (ctrl && motion) {
    if (HandleCtrl(event, x, y))
      return;
  } else if (!ctrl && motion && panelPointer.dragMode != 2) {
    UpdateHover(x, y);
  }
  if (panelPointer.hoverIndex >= 0 && event == WM_LBUTTONDOWN)
    panelPointer.dragMode = 2;
  if (event == WM_LBUTTONUP && panelPointer.dragMode == 2) {
    panelPointer.dragMode = 0;
    if (PreviewChecked() && Path().count > 1)
      RequestPreview();
  }
  if (panelPointer.dragMode == 2 && event == WM_MOUSEMOVE) {
    int i = panelPointer.hoverIndex;
    if (i >= 0 && uint32_t(i) < Path().count) {
      panelState.lastClickTick = GetTickCount();
      ViewMap().MapPointDstToSrc(&Path().points[i].x, &Path().points[i].y, x, y);
      SendToMainWindow(MSG_REDRAW_OVERLAY);
    }
    return;
  }
  if (panelPointer.hoverIndex >= 0) {
    if (event == WM_RBUTTONDOWN)
      ShowPointMenu();
    return;
  }
  HandleRegionMouse(event, x, y);
}

void OnDuplicatePoint() {
  int i = panelPointer.hoverIndex;
  if (i < 0 || !DuplicatePathPoint(Path(), uint32_t(i)))
    return;
  SendToMainWindow(MSG_REDRAW_OVERLAY);
  RequestPreview();
}

void OnDeletePoint() {
  int i = panelPointer.hoverIndex;
  if (i < 0 || !DeletePathPoint(Path(), uint32_t(i)))
    return;
  panelPointer.hoverIndex = -1;
  SendToMainWindow(MSG_REDRAW_OVERLAY);
  RequestPreview();
}
