// The control skin's hooks and skinned window procedure on real windows: a Winelib
// console program that selects the scheme, installs the hooks as start-up does, creates
// windows and controls of its own and checks what the skin did to them. Run under Wine
// with a display (tests/gui/skin_hooks_test.sh); prints one line per check and exits
// with 1 when any check failed. With the argument "bench" it times sent messages with
// and without the hooks instead and prints the figures.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "shell/shell_state.h"
#include "skin/hooks.h"
#include "skin/registry.h"
#include "skin/skin.h"
#include "skin/window_proc.h"

// The shell's state, which the resource image loader of the painters refers to.
ShellState shellState;

namespace {

// Counts failed checks over the whole run; wmain turns it into the exit status.
int failures = 0;

// A failed check is counted and the run goes on, so one run reports them all. The flush after each
// line keeps the results already printed if a later step crashes or hangs.
void Check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  std::fflush(stdout);
  if (!ok)
    ++failures;
}

// Set at the start of wmain, before a class is registered or a window created with it.
HINSTANCE instance = nullptr;
const WCHAR kHostClass[] = L"SkinHarnessHost";

// What the host window's procedure saw.
struct HostLog {
  // Shared by HostProc and ColourDialogProc. A test assigns a fresh HostLog() before it acts,
  // since the counts otherwise carry over from earlier tests.
  int clicks = 0;
  HWND lastClicked = nullptr;
  int cancels = 0;
  UINT lastColourMessage = 0;
};
HostLog hostLog;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    if (LOWORD(wParam) == IDCANCEL)
      ++hostLog.cancels;
    // BN_CLICKED is 0, which is also the high word of a menu command; the test of lParam, the
    // control's handle, keeps such commands out of the click count.
    if (HIWORD(wParam) == BN_CLICKED && lParam) {
      ++hostLog.clicks;
      hostLog.lastClicked = HWND(lParam);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The class name can be replaced because the skin decides by the parent's class whether to convert
// a button.
HWND MakeHost(const WCHAR* className = kHostClass) {
  return CreateWindowExW(0, className, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
                         nullptr, nullptr, instance, nullptr);
}

// For a child window the menu argument carries the control id. With the hooks installed, a button
// is converted inside CreateWindowExW, so callers can check its style as soon as this returns.
HWND MakeChild(HWND parent, const WCHAR* className, const WCHAR* text, DWORD style, int id, int y) {
  return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 10, y, 100, 20, parent,
                         HMENU(INT_PTR(id)), instance, nullptr);
}

DWORD StyleOf(HWND window) {
  return DWORD(GetWindowLongW(window, GWL_STYLE));
}

// For a converted push-like button this holds the original button type in the high four bits and
// the check state in the low ones: 0x31 is type 3, checked.
uintptr_t UserDataOf(HWND window) {
  return uintptr_t(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Owner-drawn is type 0x0B; the skin's buttons carry bit 0x10 as well, giving 0x1B. A button that
// its own program made owner-drawn, with 0x0B alone, therefore does not count as converted.
bool Converted(HWND window) {
  return (StyleOf(window) & 0x1F) == 0x1B;
}

// Both messages are sent, not posted, so the button has notified its parent by the time this
// returns. The release lies inside the button, as a click needs.
void Click(HWND button) {
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

// Empties the queue without waiting, which also delivers the paint messages left over from
// creating windows.
void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Covers which button types are converted as they are created and what survives of their styles.
// The type bits are overwritten by the conversion, so a push-like button's own type has to move to
// its user data.
void TestConversionAtCreation() {
  HWND host = MakeHost();
  HWND push = MakeChild(host, L"Button", L"Push", BS_PUSHBUTTON, 1, 10);
  HWND def = MakeChild(host, L"Button", L"Default", BS_DEFPUSHBUTTON | WS_GROUP, 2, 40);
  HWND check = MakeChild(host, L"Button", L"Check", BS_AUTOCHECKBOX, 3, 70);
  HWND pushLike = MakeChild(host, L"Button", L"Toggle", BS_CHECKBOX | BS_PUSHLIKE, 4, 100);
  HWND group = MakeChild(host, L"Button", L"Group", BS_GROUPBOX, 5, 130);
  Check(Converted(push), "a push button is converted into an owner-drawn skin button");
  Check(Converted(def) && (StyleOf(def) & WS_GROUP), "a default push button too, keeping WS_GROUP");
  Check(!Converted(check) && (StyleOf(check) & 0xF) == BS_AUTOCHECKBOX,
        "a check box keeps its type");
  // BS_CHECKBOX is 2, so the user data is 2 * 16 plus check state 0, which is 0x20.
  Check(Converted(pushLike) && (StyleOf(pushLike) & BS_PUSHLIKE) && UserDataOf(pushLike) == 0x20,
        "a push-like check box is converted with its type (2) in its user data");
  Check((StyleOf(group) & 0xF) == BS_GROUPBOX, "a group box stays a group box");

  // BM_SETSTYLE with BS_DEFPUSHBUTTON reaches the button as BS_OWNERDRAW.
  SendMessageW(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  Check(Converted(push), "BM_SETSTYLE cannot undo the conversion");

  // WM_GETDLGCODE passes the key in wParam and the message being asked about in lParam. The query
  // below without a message gets the general answer, the one with Tab gets 0, so that the dialog
  // can move the focus.
  MSG tab = {push, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  Check(SendMessageW(push, WM_GETDLGCODE, 0, 0) == DLGC_WANTALLKEYS,
        "a converted button wants all keys");
  Check(SendMessageW(push, WM_GETDLGCODE, VK_TAB, LPARAM(&tab)) == 0,
        "but leaves the Tab key to the dialog");
  // The skin's procedure is in place only while a message is handled; an entry left here would
  // mean a subclassing that was not undone.
  Check(skinRegistry.entries.empty(), "no window stays subclassed after its messages");
  DestroyWindow(host);
}

// Parents whose buttons the skin leaves alone.
void TestButtonsLeftAlone() {
  WNDCLASSEXW sink = {};
  sink.cbSize = sizeof(sink);
  sink.lpfnWndProc = HostProc;
  sink.hInstance = instance;
  sink.lpszClassName = L"CtrlNotifySink";
  RegisterClassExW(&sink);
  // The same structure is registered again under the longer name, so the two parents differ in
  // nothing but their class name.
  sink.lpszClassName = L"CtrlNotifySinkHost";
  RegisterClassExW(&sink);
  HWND host = MakeHost(L"CtrlNotifySink");
  HWND button = MakeChild(host, L"Button", L"Sink", BS_PUSHBUTTON, 1, 10);
  Check(!Converted(button), "a push button on a CtrlNotifySink is not converted");
  DestroyWindow(host);
  // This name begins with the excluded one, so a comparison of the prefix alone would wrongly
  // leave the button unconverted.
  host = MakeHost(L"CtrlNotifySinkHost");
  button = MakeChild(host, L"Button", L"Other", BS_PUSHBUTTON, 1, 10);
  Check(Converted(button), "a parent whose name only starts so is no CtrlNotifySink");
  DestroyWindow(host);
}

void TestRadioGroupAndToggle() {
  HWND host = MakeHost();
  HWND radios[5];
  for (int i = 0; i < 5; ++i) {
    // WS_GROUP on the first and the fifth button makes the first four one group and lets the fifth
    // start the next.
    const DWORD group = (i == 0 || i == 4) ? WS_GROUP : 0;
    radios[i] = MakeChild(host, L"Button", L"Radio", BS_AUTORADIOBUTTON | BS_PUSHLIKE | group,
                          10 + i, 10 + 25 * i);
  }
  // BS_AUTORADIOBUTTON is 9, so unchecked is 0x90 and checked is 0x91.
  Check(UserDataOf(radios[0]) == 0x90, "a push-like auto radio button keeps type 9");
  hostLog = HostLog();
  Click(radios[2]);
  Check(hostLog.clicks == 1 && hostLog.lastClicked == radios[2], "the click reaches the parent");
  Check(UserDataOf(radios[0]) == 0x90 && UserDataOf(radios[1]) == 0x90 &&
            UserDataOf(radios[2]) == 0x91 && UserDataOf(radios[3]) == 0x90,
        "clicking the third of four checks it and unchecks the others");
  Check(UserDataOf(radios[4]) == 0x90, "a radio after the next WS_GROUP is untouched");
  Check(SendMessageW(radios[2], BM_GETCHECK, 0, 0) == BST_CHECKED &&
            SendMessageW(radios[1], BM_GETCHECK, 0, 0) == BST_UNCHECKED,
        "BM_GETCHECK answers from the user data");

  HWND toggle = MakeChild(host, L"Button", L"Toggle", BS_AUTOCHECKBOX | BS_PUSHLIKE, 20, 150);
  Click(toggle);
  // Read between the two clicks: the final 0x30 alone would also be seen if clicking did nothing.
  const uintptr_t once = UserDataOf(toggle);
  Click(toggle);
  Check(once == 0x31 && UserDataOf(toggle) == 0x30,
        "a push-like check box clicked twice is back to unchecked");

  // BM_SETCHECK on the middle of three push-like radio buttons, the first with WS_GROUP.
  HWND three[3];
  // Type 4, BS_RADIOBUTTON, does not check itself when clicked, so BM_SETCHECK is what changes the
  // group here: 0x40 is unchecked and 0x41 checked.
  for (int i = 0; i < 3; ++i)
    three[i] = MakeChild(host, L"Button", L"R", BS_RADIOBUTTON | BS_PUSHLIKE | (i ? 0 : WS_GROUP),
                         30 + i, 180 + 20 * i);
  SendMessageW(three[1], BM_SETCHECK, BST_CHECKED, 0);
  Check(
      UserDataOf(three[0]) == 0x40 && UserDataOf(three[1]) == 0x41 && UserDataOf(three[2]) == 0x40,
      "BM_SETCHECK checks the middle radio and unchecks its group");
  // Writes values straight into the user data to see how they are read: a low digit of 1 means
  // checked whatever the type is, and 2 does not. These steps come last, as they spoil the group's
  // state.
  SetWindowLongPtrW(three[0], GWLP_USERDATA, 0x42);
  SetWindowLongPtrW(three[2], GWLP_USERDATA, 0x21);
  Check(SendMessageW(three[0], BM_GETCHECK, 0, 0) == 0, "user data 0x42 reads unchecked");
  Check(SendMessageW(three[2], BM_GETCHECK, 0, 0) == 1, "user data 0x21 reads checked");
  // A value of this size does not have the form of the skin's type and state, so BM_SETCHECK must
  // not overwrite it.
  SetWindowLongPtrW(three[2], GWLP_USERDATA, 0x1234);
  SendMessageW(three[2], BM_SETCHECK, BST_CHECKED, 0);
  Check(UserDataOf(three[2]) == 0x1234, "user data of 255 or more is left alone");
  DestroyWindow(host);
}

// A static whose own procedure sends itself WM_SETTEXT once more while handling it: the
// skin subclasses it once, counts 2, and puts this procedure back once.
WNDPROC staticProc = nullptr;
// Starts at -1, which tells "the nested message never arrived" from a real count of 0.
int innerCount = -1;
bool skinnedInside = false;
// Counts the WM_SETTEXT messages seen and is not reset, so the procedure nests on the first one
// only and serves a single test run.
int nesting = 0;
LRESULT CALLBACK NestingStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT && nesting++ == 0) {
    SendMessageW(window, WM_SETTEXT, 0, LPARAM(L"inner"));
  } else if (message == WM_SETTEXT) {
    // Runs in the nested call, while the outer message is still being handled; this is the moment
    // at which the use count should be 2. A missing entry is recorded as 0.
    auto entry = skinRegistry.entries.find(uintptr_t(window));
    innerCount = entry == skinRegistry.entries.end() ? 0 : entry->second.useCount;
    skinnedInside = GetWindowLongPtrW(window, GWLP_WNDPROC) == LONG_PTR(SkinWindowProc);
  }
  return CallWindowProcW(staticProc, window, message, wParam, lParam);
}

void TestRegistryNesting() {
  HWND host = MakeHost();
  HWND label = MakeChild(host, L"Static", L"label", SS_LEFT, 1, 10);
  // Installed before the message is sent, so that the skin finds this procedure on the window and
  // has to put it back, rather than the static's own.
  staticProc = WNDPROC(SetWindowLongPtrW(label, GWLP_WNDPROC, LONG_PTR(NestingStaticProc)));
  const LRESULT result = SendMessageW(label, WM_SETTEXT, 0, LPARAM(L"outer"));
  Check(result == TRUE, "WM_SETTEXT to a static returns its procedure's answer");
  Check(skinnedInside && innerCount == 2, "the nested message counts 2 on one subclassing");
  // Checked after the outer SendMessageW has returned: the count went from 1 to 2 and back to 0,
  // and the last step restored the procedure and removed the entry.
  Check(GetWindowLongPtrW(label, GWLP_WNDPROC) == LONG_PTR(NestingStaticProc) &&
            skinRegistry.entries.empty(),
        "the replaced procedure is back once the count is 0");
  DestroyWindow(host);
}

// After a state change the skin repaints at once the controls whose own procedures paint
// at once (statics, scroll bars), and leaves a moved size grip to itself: a pending
// update region is painted, or left pending.
void TestRedrawAfterStateChanges() {
  HWND host = MakeHost();
  HWND sunken = MakeChild(host, L"Static", L"sunken", SS_SUNKEN, 1, 10);
  HWND bar = MakeChild(host, L"ScrollBar", L"", SBS_HORZ, 2, 40);
  HWND grip = MakeChild(host, L"ScrollBar", L"", SBS_SIZEGRIP, 3, 70);
  // Delivers the paints due from creation, so that an update region found below stems from this
  // test's own steps.
  PumpMessages();
  RECT update;
  SendMessageW(sunken, WM_SETTEXT, 0, LPARAM(L"changed"));
  Check(!GetUpdateRect(sunken, &update, FALSE), "a static is fully repainted after WM_SETTEXT");
  WINDOWPOS position = {bar, nullptr, 10, 40, 100, 20, SWP_NOZORDER};
  // Creates a pending update region on purpose: if it is gone after the message, the bar was
  // painted at once. The message is sent by hand and the bar does not really move.
  InvalidateRect(bar, nullptr, FALSE);
  SendMessageW(bar, WM_WINDOWPOSCHANGED, 0, LPARAM(&position));
  Check(!GetUpdateRect(bar, &update, FALSE),
        "a scroll bar is repainted at once after WM_WINDOWPOSCHANGED");
  position.hwnd = grip;
  position.y = 70;
  InvalidateRect(grip, nullptr, FALSE);
  SendMessageW(grip, WM_WINDOWPOSCHANGED, 0, LPARAM(&position));
  // The opposite expectation with the same steps: the region from InvalidateRect must still be
  // pending.
  Check(GetUpdateRect(grip, &update, FALSE) != FALSE,
        "a size grip's position change causes no redraw");
  DestroyWindow(host);
}

// A queued WM_PAINT of a skinned control is painted in the get-message hook and comes
// out of the queue as WM_NULL.
void TestQueuedPaint() {
  HWND host = MakeHost();
  HWND check = MakeChild(host, L"Button", L"Check", BS_AUTOCHECKBOX, 1, 10);
  PumpMessages();
  // WM_PAINT is not stored in the queue; it is produced when the queue is read while a window has
  // an update region. This call therefore arranges the one that the loop below meets.
  InvalidateRect(check, nullptr, TRUE);
  bool sawNull = false, sawPaint = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The hook has changed the message by the time PeekMessageW returns it, so the original
    // WM_PAINT must not show up here.
    if (message.hwnd == check && message.message == WM_NULL)
      sawNull = true;
    if (message.hwnd == check && message.message == WM_PAINT)
      sawPaint = true;
    DispatchMessageW(&message);
  }
  RECT update;
  Check(sawNull && !sawPaint, "the check box's queued WM_PAINT arrives as WM_NULL");
  // Without this check, a hook that merely discarded the paint message would pass too.
  Check(!GetUpdateRect(check, &update, FALSE), "and the check box is painted");
  DestroyWindow(host);
}

// Dialog colours: a dialog procedure that answers with a brush of its own keeps it; one
// that answers FALSE gets the face colours.
HBRUSH ownBrush = nullptr;
INT_PTR CALLBACK ColourDialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  // For the colour messages a dialog procedure returns the brush itself as its result. Control 1
  // falls through to FALSE, which leaves the answer to the skin.
  if (message == WM_CTLCOLORSTATIC && GetDlgCtrlID(HWND(lParam)) == 2)
    return INT_PTR(ownBrush);
  // Must come before the click branch: an IDCANCEL command has 0 in its high word, which equals
  // BN_CLICKED, and would be counted as a click there.
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    ++hostLog.cancels;
    return TRUE;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    ++hostLog.clicks;
    hostLog.lastClicked = HWND(lParam);
    return TRUE;
  }
  return message == WM_INITDIALOG;
}

// An in-memory dialog template with `style` and three controls: a static (1), a static
// (2) and a push button "&Save" (3).
struct DialogTemplate {
  // A dialog template must start on a four-byte boundary, which an array of WORD alone does not
  // guarantee. The size is fixed and Add() does not check it, so longer texts or more controls
  // need a look at the limit.
  alignas(4) WORD words[512] = {};
  // The next free place, counted in words and not in bytes.
  int n = 0;
  void Add(WORD w) { words[n++] = w; }
  // A template structure, word by word (memcpy: reading it through WORD* would alias).
  void AddStruct(const void* data, size_t size) {
    std::memcpy(&words[n], data, size);
    // Both template structures are 18 bytes long, so each takes 9 words.
    n += int(size / 2);
  }
  void AddText(const WCHAR* text) {
    // Tests after copying, so the terminating zero is written too; an empty text still takes one
    // word.
    do
      Add(WORD(*text));
    while (*text++);
  }
  // Each item has to start on a four-byte boundary, that is at an even word index; an odd one gets
  // a zero word as padding.
  void Align() {
    if (n % 2)
      Add(0);
  }
  void AddItem(DWORD style, int id, WORD atom, const WCHAR* text, short y) {
    Align();
    const DLGITEMTEMPLATE item = {WS_CHILD | WS_VISIBLE | style, 0, 10, y, 80, 12, WORD(id)};
    AddStruct(&item, sizeof(item));
    // 0xFFFF says that a predefined class follows as a number (0x0080 is a button, 0x0082 a
    // static) instead of a class name.
    Add(0xFFFF);
    Add(atom);
    AddText(text);
    // The item ends with the size of its creation data, which is none.
    Add(0);
  }
  explicit DialogTemplate(DWORD style) {
    // The 3 is the number of controls and must match the AddItem calls below; position and size
    // are in dialog units, not pixels.
    const DLGTEMPLATE head = {style | WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 3, 10, 10, 120, 80};
    AddStruct(&head, sizeof(head));
    Add(0);  // no menu
    Add(0);  // standard class
    AddText(L"dialog");
    AddItem(SS_LEFT, 1, 0x0082, L"plain", 5);
    AddItem(SS_LEFT, 2, 0x0082, L"own brush", 20);
    AddItem(BS_PUSHBUTTON | WS_TABSTOP, 3, 0x0080, L"&Save", 40);
  }
};

HWND MakeDialog(DWORD style) {
  // Visible: the mnemonic search looks at visible buttons only.
  const DialogTemplate t(style | WS_VISIBLE);
  // The template is read during this call, so it may live on the stack. The dialog is modeless:
  // the test goes on and destroys it itself.
  return CreateDialogIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(t.words),
                                    nullptr, ColourDialogProc, 0);
}

void TestDialogColoursAndKeys() {
  // Created before the dialog, whose procedure returns it for control 2.
  ownBrush = CreateSolidBrush(RGB(10, 20, 30));
  HWND dialog = MakeDialog(0);
  // A memory device context is enough here, because the answer to a colour message sets text and
  // background colour on whatever context it is handed, and both can be read back.
  HDC dc = CreateCompatibleDC(nullptr);
  const LRESULT plain =
      SendMessageW(dialog, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(dialog, 1)));
  Check(plain == LRESULT(SkinBrush(COLOR_BTNFACE)) && GetTextColor(dc) == 0xE6E6E6 &&
            GetBkColor(dc) == 0x464646,
        "a dialog that answers FALSE gets text 0xE6E6E6 on 0x464646 and brush 15");
  const LRESULT own =
      SendMessageW(dialog, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(dialog, 2)));
  Check(own == LRESULT(ownBrush), "a dialog that answers with its own brush keeps it");
  HWND save = GetDlgItem(dialog, 3);
  Check(Converted(save), "a push button in an ordinary dialog is converted");

  // The dialog keys of a converted button, as the dialog manager's message filter sees them.
  hostLog = HostLog();
  MSG key = {save, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  // Passes the message to the message filter hooks directly, as a dialog's own loop would, so no
  // modal loop or real key press is needed.
  CallMsgFilterW(&key, MSGF_DIALOGBOX);
  Check(hostLog.cancels == 1, "Escape on a converted button sends IDCANCEL to the dialog");
  key.wParam = 'S';
  CallMsgFilterW(&key, MSGF_DIALOGBOX);
  Check(hostLog.clicks == 1 && hostLog.lastClicked == save,
        "the S key activates the button whose caption has &S");
  // Cleared again so that the single click expected below can come only from the Space key, which
  // needs both the press and the release.
  hostLog = HostLog();
  key.wParam = VK_SPACE;
  CallMsgFilterW(&key, MSGF_DIALOGBOX);
  key.message = WM_KEYUP;
  CallMsgFilterW(&key, MSGF_DIALOGBOX);
  Check(hostLog.clicks == 1 && hostLog.lastClicked == save, "Space clicks the converted button");
  DestroyWindow(dialog);

  // On Vista and later, a dialog with DS_SETFOREGROUND (or DS_NOIDLEMSG) is left alone.
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExW(&version);
  const bool vista = version.dwMajorVersion >= 6;
  dialog = MakeDialog(DS_SETFOREGROUND);
  const LRESULT excluded =
      SendMessageW(dialog, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(dialog, 1)));
  // Reads as "converted exactly when not Vista": the two flags must differ, which covers both
  // system generations with one check.
  Check(Converted(GetDlgItem(dialog, 3)) != vista,
        "a push button in a DS_SETFOREGROUND dialog is converted only before Vista");
  Check((excluded == LRESULT(SkinBrush(COLOR_BTNFACE))) != vista,
        "and its colour messages are skinned only before Vista");
  // Shows which side of the version rule this run has tested.
  std::printf("     (system version %u.%u)\n", unsigned(version.dwMajorVersion),
              unsigned(version.dwMinorVersion));
  DestroyWindow(dialog);
  DeleteDC(dc);
  DeleteObject(ownBrush);
}

void TestCommonControlsAtCreation() {
  HWND host = MakeHost();
  HWND list = MakeChild(host, WC_LISTVIEWW, L"", LVS_REPORT, 1, 10);
  HWND tabs = MakeChild(host, WC_TABCONTROLW, L"", 0, 2, 40);
  HWND progress = MakeChild(host, PROGRESS_CLASSW, L"", 0, 3, 70);
  Check(SendMessageW(list, LVM_GETBKCOLOR, 0, 0) == 0x414141 &&
            SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0) == 0xBEBEBE,
        "a list view gets the window colours");
  Check((StyleOf(tabs) & TCS_OWNERDRAWFIXED) != 0, "a tab control's items become owner-drawn");
  // Tests only that creation gets through with the hooks installed; no colour is compared.
  Check(progress != nullptr, "a progress bar is created");
  DestroyWindow(host);
}

// Has to be the last test: it removes the hooks and resets the palette, on which the others
// depend.
void TestShutdown() {
  ShutdownSkin();
  Check(SkinColor(COLOR_BTNFACE) == GetSysColor(COLOR_BTNFACE) &&
            SkinBrush(COLOR_BTNFACE) == GetSysColorBrush(COLOR_BTNFACE),
        "after shutdown the palette gives the system's colours and brushes");
  HWND host = MakeHost();
  HWND push = MakeChild(host, L"Button", L"Push", BS_PUSHBUTTON, 1, 10);
  Check(!Converted(push), "after shutdown no hook converts new buttons");
  DestroyWindow(host);
}

// ---- bench: the cost of the hooks per sent message -----------------------------------

double SecondsPerMessage(HWND window, UINT message, int count) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  // The loop's own cost is part of the figure, equally with and without hooks, so the differences
  // matter more than the absolute values.
  for (int i = 0; i < count; ++i)
    SendMessageW(window, message, 0, 0);
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart) / count;
}

// Sorts the array in place, so the values lose the order of their runs. With 7 values it returns
// the one at index 3.
double Median(double* values, int n) {
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && values[j] < values[j - 1]; --j) {
      const double t = values[j];
      values[j] = values[j - 1];
      values[j - 1] = t;
    }
  return values[n / 2];
}

// Hooks that only pass on: what the system's hook calls cost by themselves.
HHOOK emptyHooks[2] = {};
LRESULT CALLBACK EmptyCallHook(int code, WPARAM wParam, LPARAM lParam) {
  // Each procedure uses its own handle: index 0 for messages before they are handled, index 1 for
  // those after.
  return CallNextHookEx(emptyHooks[0], code, wParam, lParam);
}
LRESULT CALLBACK EmptyReturnHook(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(emptyHooks[1], code, wParam, lParam);
}

// Times sent messages with and without the skin's hooks, alternating, and prints the
// medians of the runs in microseconds and the ratios of each pair.
int RunBench() {
  // An odd number of runs makes the median a measured value.
  constexpr int kRuns = 7, kCount = 100000;
  SelectSkinScheme(2);
  InstallSkinHooks();
  HWND host = MakeHost();
  HWND label = MakeChild(host, L"Static", L"label", SS_LEFT, 1, 10);
  HWND check = MakeChild(host, L"Button", L"check", BS_AUTOCHECKBOX, 2, 40);
  // Created while the hooks are installed, so it stays a converted button through the rounds, even
  // while the hooks are off.
  HWND toggle = MakeChild(host, L"Button", L"toggle", BS_AUTOCHECKBOX | BS_PUSHLIKE, 3, 70);
  PumpMessages();
  double plainOff[kRuns], plainEmpty[kRuns], plainOn[kRuns], checkOff[kRuns], checkOn[kRuns],
      toggleOn[kRuns];
  // Each round measures without hooks, with empty hooks and with the skin's, so a slow change in
  // the machine's speed touches the three alike. A round begins with the skin's hooks installed,
  // from before the loop or from the round before.
  for (int run = 0; run < kRuns; ++run) {
    RemoveSkinHooks();
    plainOff[run] = SecondsPerMessage(label, WM_USER + 1, kCount);
    checkOff[run] = SecondsPerMessage(check, BM_GETCHECK, kCount);
    const DWORD thread = GetCurrentThreadId();
    // Set for this thread alone with procedures from this program, for which no module handle is
    // needed.
    emptyHooks[0] = SetWindowsHookExW(WH_CALLWNDPROC, EmptyCallHook, nullptr, thread);
    emptyHooks[1] = SetWindowsHookExW(WH_CALLWNDPROCRET, EmptyReturnHook, nullptr, thread);
    plainEmpty[run] = SecondsPerMessage(label, WM_USER + 1, kCount);
    // Removed before the skin's hooks return, so that the next figures do not contain both.
    UnhookWindowsHookEx(emptyHooks[0]);
    UnhookWindowsHookEx(emptyHooks[1]);
    InstallSkinHooks();
    plainOn[run] = SecondsPerMessage(label, WM_USER + 1, kCount);
    checkOn[run] = SecondsPerMessage(check, BM_GETCHECK, kCount);
    toggleOn[run] = SecondsPerMessage(toggle, BM_GETCHECK, kCount);
  }
  const double us = 1e6;
  // The figures change from seconds to microseconds here; the ratios printed below are those of
  // the medians, so 0.1 without and 0.2 with hooks would print as x2.00.
  const double a = Median(plainOff, kRuns) * us, b = Median(plainOn, kRuns) * us;
  const double c = Median(checkOff, kRuns) * us, d = Median(checkOn, kRuns) * us;
  const double e = Median(toggleOn, kRuns) * us;
  const double f = Median(plainEmpty, kRuns) * us;
  std::printf("medians of %d runs of %d sent messages, microseconds per message\n", kRuns, kCount);
  std::printf(
      "message the skin ignores (WM_USER to a static): %.3f without hooks, %.3f with "
      "(x%.2f)\n",
      a, b, b / a);
  std::printf(
      "the same with two hooks that only pass on: %.3f (x%.2f); with the skin's: x%.2f of "
      "that\n",
      f, f / a, b / f);
  std::printf(
      "BM_GETCHECK to a check box (class read, not skinned): %.3f without, %.3f with "
      "(x%.2f)\n",
      c, d, d / c);
  std::printf(
      "BM_GETCHECK to a converted push-like button (subclassed for the message): %.3f "
      "(x%.2f of the check box without hooks)\n",
      e, e / c);
  DestroyWindow(host);
  ShutdownSkin();
  return 0;
}

}  // namespace

extern "C" int wmain(int argc, WCHAR** argv) {
  instance = GetModuleHandleW(nullptr);
  // Set before the scheme and the hooks, because the painters' image loader reads the shell's
  // state.
  shellState.instance = instance;
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW host = {};
  host.cbSize = sizeof(host);
  host.lpfnWndProc = HostProc;
  host.hInstance = instance;
  host.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  host.lpszClassName = kHostClass;
  RegisterClassExW(&host);
  // Decided before the skin is set up, as RunBench selects the scheme and installs the hooks
  // itself.
  if (argc > 1 && !lstrcmpW(argv[1], L"bench"))
    return RunBench();

  // The order follows start-up: scheme first, then hooks, so that the first window created already
  // meets the dark palette.
  SelectSkinScheme(2);
  InstallSkinHooks();
  Check(SkinColor(COLOR_3DLIGHT) == 0 && SkinColor(COLOR_BTNFACE) == 0x464646,
        "the dark scheme is selected");
  TestConversionAtCreation();
  TestButtonsLeftAlone();
  TestRadioGroupAndToggle();
  TestRegistryNesting();
  TestRedrawAfterStateChanges();
  TestQueuedPaint();
  TestDialogColoursAndKeys();
  TestCommonControlsAtCreation();
  TestShutdown();
  std::printf("%s: %d check(s) failed\n", failures ? "FAILED" : "passed", failures);
  return failures ? 1 : 0;
}
