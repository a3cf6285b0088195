// Implements the docker and OpenDeblurPanel of panel/panel.h: the docking side panel, a strip along
// the right edge of the main window that stacks pane windows from the top down, and the opening of
// the deblur panel inside it.
#include "engine/deblur_params.h"
#include "panel/deblur_panel.h"
#include "resources/resource.h"
#include "shell/shell_state.h"
#include "skin/skin.h"

Docker docker;

namespace {

constexpr WCHAR kDockerClass[] = L"DockerWindow1";
constexpr int kInitialWidth = 300;
constexpr int kInitialHeight = 1000;

// Paints only what no visible child covers: each visible child is cut out of the clip region
// before the fill, so panes are not painted over and do not flicker. Returning 1 tells Windows the
// background is done, so the class brush is not applied on top.
LRESULT OnEraseBackground(HWND window, HDC dc) {
  RECT outer;
  GetWindowRect(window, &outer);
  int width = outer.right - outer.left, height = outer.bottom - outer.top;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child))
      continue;
    RECT r;
    GetWindowRect(child, &r);
    // A null source window means screen coordinates; the count 2 converts both corners of the
    // rectangle in one call.
    MapWindowPoints(nullptr, window, (POINT*)&r, 2);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  RECT all{0, 0, width, height};
  FillRect(dc, &all, SkinBrushOrSystem(COLOR_BTNFACE));
  // This one-pixel line at the left edge stays visible because LayoutDocker places panes at x = 1.
  RECT line{0, 0, 1, height};
  FillRect(dc, &line, SkinBrushOrSystem(COLOR_BTNHIGHLIGHT));
  return 1;
}

LRESULT CALLBACK DockerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // BeginPaint triggers the pending background erase and validates the update region; without
    // the pair Windows would keep sending WM_PAINT.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return OnEraseBackground(window, (HDC)wParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateDocker(Docker& record, HWND parent) {
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrW(parent, GWLP_HINSTANCE);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = DockerProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  windowClass.hbrBackground = SkinBrushOrSystem(COLOR_BTNFACE);
  windowClass.lpszClassName = kDockerClass;
  RegisterClassExW(&windowClass);  // fails harmlessly when already registered
  // Created hidden, since WS_VISIBLE is not given. The initial width lasts until LayoutDocker
  // replaces it; that function keeps the height.
  record.window =
      CreateWindowExW(0, kDockerClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                      kInitialWidth, kInitialHeight, parent, nullptr, instance, nullptr);
  // The window holds a pointer to the record, not a copy, so the record must stay at its address
  // while the window lives.
  if (record.window)
    SetWindowLongPtrW(record.window, GWLP_USERDATA, (LONG_PTR)&record);
  return record.window;
}

// The newest pane goes to the front and so to the top of the stack. Nothing moves until
// LayoutDocker runs.
void DockPane(Docker& record, HWND pane) {
  record.panes.push_front(pane);
}

// Returns right after the erase, which may invalidate the iterator. An unknown pane is ignored,
// and the pane window itself is not destroyed.
void UndockPane(Docker& record, HWND pane) {
  for (auto it = record.panes.begin(); it != record.panes.end(); ++it) {
    if (*it == pane) {
      record.panes.erase(it);
      return;
    }
  }
}

// Stacks the panes by their current heights: 200 and 300 pixels give y = 0 and 200. The docker
// takes the widest pane's width and sits against the parent's right edge, so a 1000-pixel client
// and a 300-pixel pane put it at x = 700. With no panes its width becomes 0.
void LayoutDocker(Docker& record) {
  if (!record.window)
    return;
  int y = 0, widest = 0;
  for (HWND pane : record.panes) {
    RECT r;
    GetWindowRect(pane, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    // SWP_NOSIZE makes the two zero sizes ignored; redrawing is left to the MoveWindow call at the
    // end.
    SetWindowPos(pane, nullptr, 1, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    y += height;
    if (width > widest)
      widest = width;
  }
  HWND parent = GetParent(record.window);
  RECT client, own;
  GetClientRect(parent, &client);
  GetWindowRect(record.window, &own);
  // Only the y value is used: the docker keeps its vertical position and height.
  POINT top{own.left, own.top};
  ScreenToClient(parent, &top);
  MoveWindow(record.window, client.right - widest, top.y, widest, own.bottom - own.top, TRUE);
}

// Returns null, with nothing docked or locked, when there is no docker window or the dialog cannot
// be created. Docking and layout come before ShowWindow, so the panel is shown in its place.
HWND OpenDeblurPanel(PanelPictures* pictures) {
  if (!docker.window)
    return nullptr;
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrW(docker.window, GWLP_HINSTANCE);
  HWND panel = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_DEBLUR_PANEL), docker.window,
                                  DeblurPanelProc, (LPARAM)pictures);
  if (!panel)
    return nullptr;
  deblurParams.progressWindow = panel;
  DockPane(docker, panel);
  LayoutDocker(docker);
  ShowWindow(panel, SW_SHOW);
  EnablePanelLockedCommands(false);
  // Paints what is already pending at once, then marks the whole client area for a later repaint
  // without erasing it.
  UpdateWindow(shellState.mainWindow);
  InvalidateRect(shellState.mainWindow, nullptr, FALSE);
  return panel;
}
