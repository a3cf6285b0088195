// tarnwick-probe: reads the state of a running Tarnwick from outside, for the GUI
// tests (xdotool cannot read control texts or states). A Winelib console program:
// run it with the same WINEPREFIX as Tarnwick. Output is UTF-8, one line per item.
//
//   tarnwick-probe.exe windows                  top-level windows: handle, class, title
//   tarnwick-probe.exe controls [WINDOW]        child windows of WINDOW (default main)
//   tarnwick-probe.exe text WINDOW [ID]         text of WINDOW or of its control ID
//   tarnwick-probe.exe status                   the main window's status bar text
//   tarnwick-probe.exe title                    the main window's title
//   tarnwick-probe.exe button ID                toolbar button ID: "enabled" or "disabled"
//   tarnwick-probe.exe combo WINDOW ID          selection index and edit text of combo ID
//   tarnwick-probe.exe command ID [WINDOW]      posts WM_COMMAND ID to WINDOW (default main)
//   tarnwick-probe.exe post MSG [WPARAM [LPARAM]] posts a message to the main window
//   tarnwick-probe.exe close                    asks the main window to close (WM_CLOSE)
//   tarnwick-probe.exe size W H                 sets the main window's size (SetWindowPos), as
//                                               a window manager or another program does
//   tarnwick-probe.exe layout                   "client W H toolbar B docker L": client size,
//                                               toolbar's client bottom, docker's left edge
//   tarnwick-probe.exe rect WINDOW [ID]         screen rectangle "L T R B" of WINDOW or of
//                                               its control ID; "rect client" is the main
//                                               window's client area
//   tarnwick-probe.exe style WINDOW [ID]        "style S exstyle E userdata U" (hex) of
//                                               WINDOW or of its control ID
//   tarnwick-probe.exe focus                    "id=N class=C text=T" of the window that
//                                               has the keyboard focus in Tarnwick
//
// ID: a control id, looked for among the children first, then at any depth (the
// controls of a file dialog's template lie in a child dialog).
// WINDOW: "main" (Tarnwick's main window), "panel" (the docked deblur panel),
// "title:TEXT" (a top-level window by exact title) or a handle in hex (0x...).
// Exit status 0 on success, 1 when the window or control is missing, 2 on bad usage.
#include <windows.h>

#include <commctrl.h>

#include <shlwapi.h>

#include <string>

namespace {

void WriteUtf8(const WCHAR* text) {
  char buffer[8192];
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer), nullptr, nullptr);
  DWORD written;
  if (size > 1)
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), buffer, size - 1, &written, nullptr);
}

void Line(const WCHAR* text) {
  WriteUtf8(text);
  WriteUtf8(L"\n");
}

HWND MainWindow() {
  return FindWindowW(L"Tarnwick", nullptr);
}

HWND PanelWindow() {
  HWND docker = FindWindowExW(MainWindow(), nullptr, L"DockerWindow1", nullptr);
  return docker ? GetWindow(docker, GW_CHILD) : nullptr;
}

HWND ParseWindow(const WCHAR* name) {
  if (!lstrcmpW(name, L"main"))
    return MainWindow();
  if (!lstrcmpW(name, L"panel"))
    return PanelWindow();
  if (!StrCmpNW(name, L"title:", 6))
    return FindWindowW(nullptr, name + 6);
  if (name[0] == L'0' && (name[1] == L'x' || name[1] == L'X')) {
    ULONG_PTR value = 0;
    for (const WCHAR* p = name + 2; *p; ++p) {
      const WCHAR c = *p;
      const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                        : c >= L'a' && c <= L'f' ? c - L'a' + 10
                        : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                 : -1;
      if (digit < 0)
        return nullptr;
      value = value * 16 + digit;
    }
    return (HWND)value;
  }
  return nullptr;
}

int ParseNumber(const WCHAR* text) {
  int value = 0;
  bool negative = *text == L'-';
  if (negative)
    ++text;
  for (; *text >= L'0' && *text <= L'9'; ++text)
    value = value * 10 + (*text - L'0');
  return negative ? -value : value;
}

void WindowText(HWND window, WCHAR* text, int size) {
  text[0] = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, size, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, nullptr);
}

void DescribeWindow(HWND window) {
  WCHAR className[128] = L"", text[2048];
  GetClassNameW(window, className, 128);
  WindowText(window, text, 2048);
  WCHAR line[2400];
  wsprintfW(line, L"hwnd=0x%lx id=%d class=%s enabled=%d visible=%d", (ULONG_PTR)window,
            GetDlgCtrlID(window), className, IsWindowEnabled(window) ? 1 : 0,
            IsWindowVisible(window) ? 1 : 0);
  WriteUtf8(line);
  if (!lstrcmpiW(className, L"ComboBox")) {
    wsprintfW(line, L" sel=%d", (int)SendMessageW(window, CB_GETCURSEL, 0, 0));
    WriteUtf8(line);
  } else if (!lstrcmpiW(className, L"Button")) {
    wsprintfW(line, L" check=%d", (int)SendMessageW(window, BM_GETCHECK, 0, 0));
    WriteUtf8(line);
  } else if (!lstrcmpiW(className, TRACKBAR_CLASSW)) {
    wsprintfW(line, L" pos=%d", (int)SendMessageW(window, TBM_GETPOS, 0, 0));
    WriteUtf8(line);
  }
  WriteUtf8(L" text=");
  Line(text);
}

BOOL CALLBACK ListTopLevel(HWND window, LPARAM) {
  if (IsWindowVisible(window))
    DescribeWindow(window);
  return TRUE;
}

BOOL CALLBACK ListChild(HWND window, LPARAM) {
  DescribeWindow(window);
  return TRUE;
}

struct Search {
  int id;
  HWND found;
};

BOOL CALLBACK FindDescendant(HWND window, LPARAM lParam) {
  Search* search = (Search*)lParam;
  if (GetDlgCtrlID(window) != search->id)
    return TRUE;
  search->found = window;
  return FALSE;
}

// The first descendant (at any depth) with the given control id.
HWND Descendant(HWND window, int id) {
  Search search{id, nullptr};
  EnumChildWindows(window, FindDescendant, (LPARAM)&search);
  return search.found;
}

// Control ID of a window: a direct child, else the first descendant with that id
// (the controls of a file dialog's template lie in a child dialog).
HWND ControlOf(HWND window, int id) {
  HWND child = GetDlgItem(window, id);
  return child ? child : Descendant(window, id);
}

HWND StatusBar() {
  return FindWindowExW(MainWindow(), nullptr, STATUSCLASSNAMEW, nullptr);
}

HWND Toolbar() {
  return FindWindowExW(MainWindow(), nullptr, TOOLBARCLASSNAMEW, nullptr);
}

int Run(int argc, WCHAR** argv) {
  if (argc < 2)
    return 2;
  const WCHAR* command = argv[1];
  WCHAR text[2048];
  if (!lstrcmpW(command, L"windows")) {
    EnumWindows(ListTopLevel, 0);
    return 0;
  }
  if (!lstrcmpW(command, L"controls")) {
    HWND window = argc > 2 ? ParseWindow(argv[2]) : MainWindow();
    if (!window || !IsWindow(window))
      return 1;
    EnumChildWindows(window, ListChild, 0);
    return 0;
  }
  if (!lstrcmpW(command, L"text") && argc > 2) {
    HWND window = ParseWindow(argv[2]);
    if (window && argc > 3)
      window = ControlOf(window, ParseNumber(argv[3]));
    if (!window || !IsWindow(window))
      return 1;
    WindowText(window, text, 2048);
    Line(text);
    return 0;
  }
  if (!lstrcmpW(command, L"status") || !lstrcmpW(command, L"title")) {
    HWND window = !lstrcmpW(command, L"status") ? StatusBar() : MainWindow();
    if (!window)
      return 1;
    WindowText(window, text, 2048);
    Line(text);
    return 0;
  }
  if (!lstrcmpW(command, L"button") && argc > 2) {
    HWND toolbar = Toolbar();
    if (!toolbar)
      return 1;
    const LRESULT enabled = SendMessageW(toolbar, TB_ISBUTTONENABLED, ParseNumber(argv[2]), 0);
    Line(enabled ? L"enabled" : L"disabled");
    return 0;
  }
  if (!lstrcmpW(command, L"combo") && argc > 3) {
    HWND window = ParseWindow(argv[2]);
    HWND combo = window ? GetDlgItem(window, ParseNumber(argv[3])) : nullptr;
    if (!combo && window) {
      // The zoom combo lies on the toolbar.
      HWND toolbar = Toolbar();
      combo = toolbar ? GetDlgItem(toolbar, ParseNumber(argv[3])) : nullptr;
    }
    if (!combo)
      return 1;
    WindowText(combo, text, 2048);
    WCHAR line[2100];
    wsprintfW(line, L"%d %s", (int)SendMessageW(combo, CB_GETCURSEL, 0, 0), text);
    Line(line);
    return 0;
  }
  if (!lstrcmpW(command, L"command") && argc > 2) {
    HWND window = argc > 3 ? ParseWindow(argv[3]) : MainWindow();
    if (!window)
      return 1;
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(ParseNumber(argv[2]), 0), 0);
    return 0;
  }
  if (!lstrcmpW(command, L"rect") && argc > 2) {
    RECT r;
    if (!lstrcmpW(argv[2], L"client")) {
      if (!MainWindow() || !GetClientRect(MainWindow(), &r))
        return 1;
      MapWindowPoints(MainWindow(), nullptr, (POINT*)&r, 2);
    } else {
      HWND window = ParseWindow(argv[2]);
      if (window && argc > 3)
        window = ControlOf(window, ParseNumber(argv[3]));
      if (!window || !GetWindowRect(window, &r))
        return 1;
    }
    wsprintfW(text, L"%d %d %d %d", r.left, r.top, r.right, r.bottom);
    Line(text);
    return 0;
  }
  if (!lstrcmpW(command, L"style") && argc > 2) {
    HWND window = ParseWindow(argv[2]);
    if (window && argc > 3)
      window = ControlOf(window, ParseNumber(argv[3]));
    if (!window)
      return 1;
    wsprintfW(text, L"style %08x exstyle %08x userdata %x",
              DWORD(GetWindowLongW(window, GWL_STYLE)), DWORD(GetWindowLongW(window, GWL_EXSTYLE)),
              DWORD(GetWindowLongPtrW(window, GWLP_USERDATA)));
    Line(text);
    return 0;
  }
  if (!lstrcmpW(command, L"focus")) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!MainWindow() ||
        !GetGUIThreadInfo(GetWindowThreadProcessId(MainWindow(), nullptr), &info) ||
        !info.hwndFocus)
      return 1;
    WCHAR className[64] = {}, caption[256] = {};
    GetClassNameW(info.hwndFocus, className, 64);
    GetWindowTextW(info.hwndFocus, caption, 256);
    wsprintfW(text, L"id=%d class=%s text=%s", GetDlgCtrlID(info.hwndFocus), className, caption);
    Line(text);
    return 0;
  }
  if (!lstrcmpW(command, L"post") && argc > 2) {
    if (!MainWindow())
      return 1;
    PostMessageW(MainWindow(), ParseNumber(argv[2]), argc > 3 ? ParseNumber(argv[3]) : 0,
                 argc > 4 ? ParseNumber(argv[4]) : 0);
    return 0;
  }
  if (!lstrcmpW(command, L"close")) {
    if (!MainWindow())
      return 1;
    PostMessageW(MainWindow(), WM_CLOSE, 0, 0);
    return 0;
  }
  if (!lstrcmpW(command, L"size") && argc > 3) {
    if (!MainWindow())
      return 1;
    SetWindowPos(MainWindow(), nullptr, 0, 0, ParseNumber(argv[2]), ParseNumber(argv[3]),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  if (!lstrcmpW(command, L"layout")) {
    HWND main = MainWindow();
    RECT client, toolbar = {}, docker = {};
    if (!main || !GetClientRect(main, &client))
      return 1;
    if (HWND bar = Toolbar())
      GetClientRect(bar, &toolbar);
    int dockerLeft = client.right;
    HWND dock = FindWindowExW(main, nullptr, L"DockerWindow1", nullptr);
    if (dock && IsWindowVisible(dock)) {
      GetWindowRect(dock, &docker);
      dockerLeft = client.right - (docker.right - docker.left);
    }
    wsprintfW(text, L"client %d %d toolbar %d docker %d", client.right, client.bottom,
              toolbar.bottom, dockerLeft);
    Line(text);
    return 0;
  }
  if (!lstrcmpW(command, L"client")) {
    RECT client;
    if (!MainWindow() || !GetClientRect(MainWindow(), &client))
      return 1;
    wsprintfW(text, L"%d %d", client.right, client.bottom);
    Line(text);
    return 0;
  }
  return 2;
}

}  // namespace

extern "C" int wmain(int argc, WCHAR** argv) {
  return Run(argc, argv);
}
