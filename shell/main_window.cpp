// Entry point, MainWindow's procedure, its creation, layout, painting, closing and
// destruction, and the shell's side of the deblur run.
#include "shell/main_window.h"

#include <windows.h>

#include <objbase.h>

#include <commctrl.h>

#include <shellapi.h>

#include "engine/deblur_params.h"
#include "panel/panel.h"
#include "picture/image_io.h"
#include "resources/resource.h"
#include "shell/commands.h"
#include "shell/image_view.h"
#include "shell/layout_rules.h"
#include "shell/messages.h"
#include "shell/open_timing.h"
#include "shell/resource_images.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/ui_text.h"
#include "shell/zoom_pan.h"
#include "skin/skin.h"

ShellState shellState;
PanelPointerState panelPointer;

namespace {

WCHAR windowTitle[100];
WCHAR windowClassName[100];

// Height of the deblur panel, measured on the throw-away panel at creation; the
// window's minimum size keeps room for it.
int panelHeight = 0;

int ClientHeightOf(HWND window) {
  RECT rect = {};
  if (window)
    GetClientRect(window, &rect);
  return rect.bottom;
}

bool DockerVisible() {
  return docker.window && IsWindowVisible(docker.window);
}

int DockerWidth() {
  RECT rect = {};
  if (docker.window)
    GetWindowRect(docker.window, &rect);
  return rect.right - rect.left;
}

// The throw-away panel gives the docker its width before any correction.
void SizeDockerFromPanel() {
  PanelPictures pictures{&shellState.openedPicture, &shellState.resultPicture};
  CreateDocker(docker, shellState.mainWindow);
  HWND panel = OpenDeblurPanel(&pictures);
  if (panel) {
    RECT rect;
    GetWindowRect(panel, &rect);
    panelHeight = rect.bottom - rect.top;
    UndockPane(docker, panel);
    DestroyWindow(panel);
  }
  deblurParams.progressWindow = nullptr;
  EnablePanelLockedCommands(true);  // no picture yet: Save As and the corrections stay off
  if (docker.window)
    ShowWindow(docker.window, SW_SHOW);
}

void WarnAboutLastCrash(HWND window) {
  if (crashedLastTime)
    MessageBoxW(window, UiText(kTextCrashedLastTime), UiText(kTextWarning),
                MB_OK | MB_ICONINFORMATION);
}

LRESULT OnCreate(HWND window) {
  panelPointer.dragMode = 0;
  panelPointer.regionHover = false;
  shellState.resultUnsaved = 0;
  LoadSettings();
  LoadEnginePlans();
  LoadUiText();
  WarnAboutLastCrash(window);
  deblurParams.ownPsf = false;
  CBxPicBufAPI::Init(deblurParams.psf);
  CBxPicBufAPI::Init(shellState.workingCopy);
  shellState.statusBar =
      CreateWindowExW(0, STATUSCLASSNAMEW, UiText(kTextOpenHint), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                      window, nullptr, shellState.instance, nullptr);
  shellState.mainWindow = window;
  shellState.currentFile[0] = 0;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  InitGraphics(window);
  imageView.window = window;
  imageView.target = SBxPicBuf{backBuffer.pixels,
                               kBackBufferStride * kBackBufferHeight,
                               kBackBufferStride,
                               kBackBufferWidth,
                               kBackBufferHeight,
                               3,
                               8};
  CreateToolbar(window);
  imageView.resampleMode = kResampleBilinear;
  EnableCommand(CMD_SAVE_AS, false);
  EnableCommand(CMD_OUT_OF_FOCUS, false);
  EnableCommand(CMD_MOTION, false);
  DragAcceptFiles(window, TRUE);
  shellState.viewZoom = 1.0;
  SizeDockerFromPanel();
  SubclassZoomCombo();
  SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
  shellState.dropsRefused = 0;
  return 0;
}

LRESULT OnSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  SendMessageW(shellState.statusBar, WM_SIZE, 0, 0);
  StretchToolbarSpacer(client.right - client.left);
  PlaceZoomCombo();
  if (docker.window) {
    RECT toolbar;
    GetWindowRect(shellState.toolBar, &toolbar);
    const int toolbarHeight = toolbar.bottom - toolbar.top;
    RECT status;
    GetWindowRect(shellState.statusBar, &status);
    const int statusHeight = status.bottom - status.top;
    const int width = DockerWidth();
    MoveWindow(docker.window, client.right - width, toolbarHeight - 1, width,
               client.bottom - toolbarHeight - statusHeight + 1, TRUE);
  }
  RedrawView();
  return 0;
}

LRESULT OnPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT area = ImageArea();
  RECT rect = paint.rcPaint;
  if (rect.bottom != 0) {
    rect.top = area.top;
    rect.right = area.right;
    rect.bottom = area.bottom;
  }
  if (backBuffer.dc && rect.right > rect.left && rect.bottom > rect.top) {
    // Only what the buffer covers is copied; beyond 3000 x 2000 the area stays as it was.
    const int right = rect.right < kBackBufferWidth ? rect.right : kBackBufferWidth;
    const int bottom = rect.bottom < kBackBufferHeight ? rect.bottom : kBackBufferHeight;
    if (rect.left >= 0 && rect.top >= 0 && right > rect.left && bottom > rect.top) {
      BitBlt(dc, rect.left, rect.top, right - rect.left, bottom - rect.top, backBuffer.dc,
             rect.left, rect.top, SRCCOPY);
      GdiFlush();
      OpenTimingPainted();
    }
  }
  EndPaint(window, &paint);
  return 0;
}

bool RunInProgress() {
  return shellState.workerThread && WaitForSingleObject(shellState.workerThread, 0) == WAIT_TIMEOUT;
}

// Aborts a running deblur and waits until its worker has ended. The worker sends its
// progress and its last redraw synchronously, so sent messages are answered meanwhile.
void StopRunAndWait() {
  HANDLE thread = shellState.workerThread;
  if (!thread)
    return;
  deblurParams.abortRequested = true;
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) ==
         WAIT_OBJECT_0 + 1) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  CloseHandle(thread);
  shellState.workerThread = nullptr;
}

// The close box, Alt+F4 and Exit: a running correction or an unsaved result is lost
// by closing, so the user is asked first.
LRESULT OnClose(HWND window) {
  if (shellState.busyWriting)
    return 0;
  if (RunInProgress()) {
    if (MessageBoxW(window, UiText(kTextStopRunAndExit), UiText(kTextWarning),
                    MB_YESNO | MB_ICONWARNING) != IDYES)
      return 0;
    StopRunAndWait();
  } else if (shellState.resultUnsaved &&
             MessageBoxW(window, UiText(kTextDiscardUnsaved), UiText(kTextWarning),
                         MB_YESNO | MB_ICONINFORMATION) != IDYES) {
    return 0;
  }
  DestroyWindow(window);
  return 0;
}

// The smallest window that keeps the toolbar whole and the docked panel beside some of
// the view.
SIZE MinimumWindowSize(HWND window) {
  RECT toolbar = {}, status = {};
  GetWindowRect(shellState.toolBar, &toolbar);
  if (shellState.statusBar)
    GetWindowRect(shellState.statusBar, &status);
  const ClientSize client =
      MinimumClientSize(ToolbarContentWidth(), DockerWidth(), panelHeight,
                        toolbar.bottom - toolbar.top, status.bottom - status.top);
  RECT frame = {0, 0, client.width, client.height};
  AdjustWindowRectEx(&frame, (DWORD)GetWindowLongW(window, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongW(window, GWL_EXSTYLE));
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

LRESULT OnGetMinMaxInfo(HWND window, MINMAXINFO* info) {
  if (!shellState.toolBar)
    return 0;
  const SIZE minimum = MinimumWindowSize(window);
  info->ptMinTrackSize.x = minimum.cx;
  info->ptMinTrackSize.y = minimum.cy;
  return 0;
}

// Sizes set from outside the sizing border (a program, a window manager without the
// size hints) are held to the same minimum.
LRESULT OnWindowPosChanging(HWND window, WINDOWPOS* position) {
  if (shellState.toolBar && !(position->flags & SWP_NOSIZE) && !IsIconic(window) &&
      !IsZoomed(window)) {
    const SIZE minimum = MinimumWindowSize(window);
    if (position->cx < minimum.cx)
      position->cx = minimum.cx;
    if (position->cy < minimum.cy)
      position->cy = minimum.cy;
  }
  return DefWindowProcW(window, WM_WINDOWPOSCHANGING, 0, (LPARAM)position);
}

void ReleaseIfHeld(SBxPicBuf& picture) {
  if (picture.data)
    CBxPicBufAPI::DoneHeap(picture);
}

LRESULT OnDestroy() {
  // The worker reads the working copy and the PSF: it must end before they go.
  StopRunAndWait();
  SaveSettings();
  SaveEnginePlans();
  ReleaseIfHeld(deblurParams.psf);
  ReleaseIfHeld(shellState.workingCopy);
  CoUninitialize();
  ReleaseBackBuffer();
  ShutdownGdiplus();
  PostQuitMessage(0);
  return 0;
}

// Over the client area the cursor is the panel's business (path editing, the
// preview region); without a panel it keeps its shape (the arrow, or the crosshair
// of point insertion). Child controls set their own cursors (the text cursor of the
// zoom field), and the borders keep their sizing cursors.
LRESULT OnSetCursor(HWND window, WPARAM wParam, LPARAM lParam) {
  if (shellState.busyWriting) {
    SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_WAIT));
    return TRUE;
  }
  if ((HWND)wParam != window)
    return FALSE;
  if (LOWORD(lParam) != HTCLIENT)
    return DefWindowProcW(window, WM_SETCURSOR, wParam, lParam);
  if (HWND panel = (HWND)deblurParams.progressWindow)
    SendMessageW(panel, WM_SETCURSOR, wParam, lParam);
  return TRUE;
}

LRESULT OnStartDeblur() {
  SBxPicBuf& copy = shellState.workingCopy;
  if (!CBxPicBufAPI::ReinitHeap(copy, shellState.openedPicture) ||
      !CBxPicBufAPI::Copy(copy, shellState.openedPicture)) {
    // Without a working copy the worker would read nothing: report the run as refused.
    if (HWND panel = (HWND)deblurParams.progressWindow)
      PostMessageW(panel, MSG_DEBLUR_ABORTED, kDeblurRefused, 0);
    return 0;
  }
  deblurJob.source = &shellState.workingCopy;
  deblurJob.destination = &shellState.resultPicture;
  // The handle is kept, so that closing the window can wait for the worker to end.
  if (shellState.workerThread)
    CloseHandle(shellState.workerThread);
  shellState.workerThread = CreateThread(nullptr, 0, DeblurWorker, &deblurJob, 0, nullptr);
  if (!shellState.workerThread) {
    if (HWND panel = (HWND)deblurParams.progressWindow)
      PostMessageW(panel, MSG_DEBLUR_ABORTED, kDeblurRefused, 0);
  }
  return 0;
}

LRESULT OnDeblurAborted() {
  shellState.dropsRefused = 1;
  shellState.resultUnsaved = 0;
  // The working copy holds the opened picture; without one (its allocation failed
  // and no run started) the opened picture itself restores the view.
  const SBxPicBuf& original =
      shellState.workingCopy.data ? shellState.workingCopy : shellState.openedPicture;
  if (original.data && shellState.resultPicture.data)
    CBxPicBufAPI::Copy(shellState.resultPicture, original);
  RenderView(true, shellState.resultPicture, kViewSourceResult, true, shellState.alphaPlane);
  return 0;
}

LRESULT OnPrivateMessage(UINT message) {
  switch (message) {
    case MSG_REDRAW_RESULT:
      RenderView(true, shellState.resultPicture, kViewSourceResult, true, shellState.alphaPlane);
      RepaintImageArea();
      return 0;
    case MSG_REDRAW_OVERLAY:
      RedrawView();
      return 0;
    case MSG_DEBLUR_DONE:
      shellState.resultUnsaved = 1;
      SaveEnginePlans();
      return 0;
    case MSG_DEBLUR_ABORTED:
      return OnDeblurAborted();
    case MSG_START_DEBLUR:
      return OnStartDeblur();
    case MSG_APPLY_ZOOM_TEXT:
      ApplyZoomText();
      return 0;
    case MSG_UPDATE_PATH_SCREEN:
      UpdateScreenPoints();
      return 0;
  }
  return 0;
}

bool IsPrivateMessage(UINT message) {
  return message == MSG_REDRAW_RESULT || message == MSG_REDRAW_OVERLAY ||
         message == MSG_DEBLUR_DONE || message == MSG_DEBLUR_ABORTED ||
         message == MSG_START_DEBLUR || message == MSG_APPLY_ZOOM_TEXT ||
         message == MSG_UPDATE_PATH_SCREEN;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_DESTROY:
      return OnDestroy();
    case WM_SIZE:
      return OnSize(window);
    case WM_PAINT:
      return OnPaint(window);
    case WM_CLOSE:
      return OnClose(window);
    case WM_GETMINMAXINFO:
      return OnGetMinMaxInfo(window, (MINMAXINFO*)lParam);
    case WM_WINDOWPOSCHANGING:
      return OnWindowPosChanging(window, (WINDOWPOS*)lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      return OnSetCursor(window, wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(window, (NMHDR*)lParam);
    case WM_KEYDOWN:
      return OnKeyDown();
    case WM_KEYUP:
      return OnKeyUp();
    case WM_COMMAND:
      return OnCommand(window, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(window, wParam, lParam);
    case WM_LBUTTONDOWN:
      return OnLeftButtonDown(window, wParam, lParam);
    case WM_LBUTTONUP:
      return OnLeftButtonUp();
    case WM_LBUTTONDBLCLK:
      return OnLeftDoubleClick();
    case WM_RBUTTONDOWN:
      return OnRightButton(true);
    case WM_RBUTTONUP:
      return OnRightButton(false);
    case WM_MOUSEWHEEL:
      return OnMouseWheel(window, wParam, lParam);
    case WM_DROPFILES:
      return OnDropFiles((HDROP)wParam);
  }
  if (IsPrivateMessage(message))
    return OnPrivateMessage(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TARNWICK));
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  windowClass.hbrBackground = SkinBrushOrSystem(COLOR_WINDOW);
  windowClass.lpszClassName = windowClassName;
  return RegisterClassExW(&windowClass) != 0;
}

int RunMessageLoop(HINSTANCE instance) {
  HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDA_TARNWICK));
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The docked panel is a modeless dialog: Tab, Enter and Escape work in it.
    HWND panel = (HWND)deblurParams.progressWindow;
    if (panel && IsDialogMessageW(panel, &message))
      continue;
    // The keys act while MainWindow itself has the focus: in the zoom combo's edit
    // field and in the panel's controls, "+", "-" and the arrows keep their meaning.
    if (message.hwnd != shellState.mainWindow ||
        !TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return (int)message.wParam;
}

}  // namespace

int ToolbarBottom() {
  return ClientHeightOf(shellState.toolBar);
}

int StatusBarHeight() {
  return ClientHeightOf(shellState.statusBar);
}

int DockerLeft() {
  RECT client = {};
  GetClientRect(shellState.mainWindow, &client);
  return DockerVisible() ? client.right - DockerWidth() : client.right;
}

RECT ImageArea() {
  RECT area = {};
  GetClientRect(shellState.mainWindow, &area);
  area.top = ToolbarBottom() + 3;
  area.bottom -= StatusBarHeight();
  if (DockerVisible())
    area.right -= DockerWidth();
  return area;
}

void RepaintImageArea() {
  RECT area = ImageArea();
  InvalidateRect(shellState.mainWindow, &area, FALSE);
}

void SetStatusText(const WCHAR* text) {
  SetWindowTextW(shellState.statusBar, text);
}

void SetTitleToProgram() {
  SetWindowTextW(shellState.mainWindow, windowTitle);
}

void SetTitleToFile(const WCHAR* path) {
  WCHAR title[1200];
  wsprintfW(title, L"Tarnwick - %s", path);
  SetWindowTextW(shellState.mainWindow, title);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
  InitImageIO();
  LoadUiText();
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  LoadStringW(instance, IDS_APP_TITLE, windowTitle, 100);
  LoadStringW(instance, IDC_TARNWICK, windowClassName, 100);
  RegisterMainWindowClass(instance);
  SelectSkinScheme(2);
  InstallSkinHooks();
  shellState.instance = instance;
  HWND window = CreateWindowExW(0, windowClassName, windowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                instance, nullptr);
  if (!window)
    return 0;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  const int exitCode = RunMessageLoop(instance);
  ShutdownSkin();
  DoneImageIO();
  return exitCode;
}
