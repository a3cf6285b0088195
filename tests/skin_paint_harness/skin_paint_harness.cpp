// The skin's painters on real controls: a Winelib console program that selects the
// scheme and installs the hooks as start-up does, creates controls of every skinned
// class, has each paint itself into a bitmap (WM_PRINTCLIENT, which reaches the skin's
// painter) and checks the pixels at the places the painter decides. Run under Wine with a
// display (tests/gui/skin_painters_test.sh); prints one line per check and exits with 1
// when any check failed.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <vector>

#include "shell/shell_state.h"
#include "skin/draw.h"
#include "skin/paint.h"
#include "skin/skin.h"

// The shell's state, which the resource image loader refers to.
ShellState shellState;

namespace {

// Check raises this count for each failed check, and wmain turns a nonzero count into exit code 1,
// so a failed check does not stop the tests after it.
int failures = 0;

// Flushed at once, so the lines already printed survive if a painter crashes later in the run.
void Check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  std::fflush(stdout);
  if (!ok)
    ++failures;
}

HINSTANCE instance = nullptr;
const WCHAR kHostClass[] = L"SkinPaintHost";

// These are 0xRRGGBB values, as Picture holds them, not COLORREF, which keeps red in the low byte.
// The greys read the same either way. They hold for the scheme wmain selects, so selecting another
// one means new values here.
constexpr unsigned kFace = 0x464646;
constexpr unsigned kField = 0x414141;
constexpr unsigned kShadow = 0x373737;
constexpr unsigned kDark = 0x323232;
constexpr unsigned kHighlight = 0x646464;
constexpr unsigned kGreyText = 0xA0A0A0;
constexpr unsigned kButtonText = 0xE6E6E6;
constexpr unsigned kBlack = 0x000000;
// Print fills the bitmap with this magenta before the control paints. It is no grey, so where it
// is still found the painter left a gap.
constexpr unsigned kUnpainted = 0xFF00FF;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Parent of the controls. It must exist before the first MakeControl call, because a WS_CHILD
// window cannot be created without a parent.
HWND host = nullptr;

// The caller owns the returned window and destroys it. The stock GUI font is set here so that
// captions, and the row height the list view test measures, come from one known font.
HWND MakeControl(const WCHAR* className,
                 const WCHAR* text,
                 DWORD style,
                 int x,
                 int y,
                 int w,
                 int h,
                 DWORD exStyle = 0) {
  HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y, w,
                                 h, host, nullptr, instance, nullptr);
  SendMessageW(control, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return control;
}

// The client area of a control as its WM_PRINTCLIENT paints it, as 0xRRGGBB pixels.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned> pixels;
  // A point outside the picture gives 0xFFFFFFFF, which equals no 24-bit colour, so a comparison
  // for equality fails instead of reading past the vector. CountBrighter would count such a point
  // as bright, so its rectangle has to stay within the picture.
  unsigned At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
      return 0xFFFFFFFF;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
  }
  // Pixels in the rectangle whose colour is `colour`.
  int Count(int l, int t, int r, int b, unsigned colour) const {
    // The right and bottom edges are exclusive, as in a RECT: l = 5, r = 60 covers columns 5 to
    // 59.
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        n += At(x, y) == colour;
    return n;
  }
  // Pixels in the rectangle whose grey level is at least `level`.
  int CountBrighter(int l, int t, int r, int b, unsigned level) const {
    // The low byte stands for the grey level, which works because red, green and blue are equal in
    // a grey. The magenta fill has 0xFF in that byte too and would pass as white, so it is
    // excluded by name.
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        n += (At(x, y) & 0xFF) >= level && At(x, y) != kUnpainted;
    return n;
  }
};

// Paints the control's client area into a memory bitmap and copies the pixels out, so the result
// does not depend on what covers the window on screen. The copy is a snapshot: after a change of
// state the control has to be printed again.
Picture Print(HWND control) {
  RECT client;
  GetClientRect(control, &client);
  Picture picture;
  picture.width = client.right;
  picture.height = client.bottom;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.right;
  // A negative height makes the bitmap top-down, so the first row in memory is the top row and At
  // can index with y directly.
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel the rows need no padding, which lets the whole bitmap be copied as one run
  // of width times height values.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  FillSolid(dc, 0, 0, client.right, client.bottom, RGB(0xFF, 0x00, 0xFF));
  SendMessageW(control, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
  // GDI may batch its drawing. The flush makes sure it has reached the bitmap's memory before that
  // memory is read directly.
  GdiFlush();
  const unsigned* p = static_cast<const unsigned*>(bits);
  // Copied before the clean-up below, since the memory belongs to the bitmap and goes away with
  // DeleteObject.
  picture.pixels.assign(p, p + size_t(client.right) * size_t(client.bottom));
  // The fourth byte of a 32-bit BI_RGB pixel carries no colour and may hold anything, so it is
  // cleared to let pixels compare equal to the constants.
  for (unsigned& v : picture.pixels)
    v &= 0xFFFFFF;
  // The bitmap has to be selected out of the context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return picture;
}

void TestStatusBar() {
  HWND bar = MakeControl(STATUSCLASSNAMEW, L"Ready to go", 0, 0, 0, 300, 22);
  MoveWindow(bar, 0, 200, 300, 22, FALSE);
  Picture p = Print(bar);
  Check(p.At(10, 0) == kHighlight && p.At(p.width - 1, 0) == kHighlight,
        "status bar: a highlight line along the top");
  Check(p.At(p.width - 3, p.height - 3) == kFace, "status bar: the face colour below it");
  // The level 0xC0 lies between the disabled text grey 0xA0 and the button text 0xE6. It therefore
  // counts light text, including part of its smoothed edges, but not grey text. A minimum number
  // of pixels is asked for, not an exact one, because glyph shapes depend on the font.
  Check(p.CountBrighter(2, 1, 80, p.height, 0xC0) > 10 &&
            p.CountBrighter(0, 1, 2, p.height, 0xC0) == 0,
        "status bar: its text in the button text colour, from x = 2");
  Check(p.Count(0, 0, p.width, p.height, kUnpainted) == 0, "status bar: every pixel painted");
  SetWindowTextW(bar, L"");
  p = Print(bar);
  // An exact count: with row 0 taken by the highlight line, the remaining height - 1 rows must be
  // face colour throughout, so a leftover of the old text would fail here.
  Check(p.Count(0, 1, p.width, p.height, kFace) == p.width * (p.height - 1),
        "status bar without text: only the face and the line");
  DestroyWindow(bar);
}

void TestCheckBox() {
  const int box = SkinCheckBoxSize();
  std::printf("     (check box glyph side %d)\n", box);
  HWND check = MakeControl(L"Button", L"Preview", BS_AUTO3STATE, 10, 10, 100, 13);
  Picture p = Print(check);
  // The glyph's middle is column 6 of 13, so it starts 6 left of the box's middle: a box of 13
  // gives gx = 0, one of 16 gives gx = 2. The control is 13 high, so the glyph begins at row 0.
  const int gx = box / 2 - 6, gy = 0;  // the 13 x 13 glyph centred in the glyph box
  Check(p.At(gx + 6, gy + 6) == 0x575757, "check box: the unchecked glyph's flat interior");
  // Two pixels are left out on each side, so the 9 x 9 area scanned holds the interior and not the
  // glyph's border.
  Check(p.CountBrighter(gx + 2, gy + 2, gx + 11, gy + 11, 0xC0) == 0,
        "check box: no tick while unchecked");
  Check(p.CountBrighter(box + 1, 0, p.width, p.height, 0xC0) > 10,
        "check box: the caption in the button text colour");
  Check(p.Count(0, 0, p.width, p.height, kUnpainted) == 0, "check box: every pixel painted");
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  p = Print(check);
  Check(p.CountBrighter(gx + 2, gy + 2, gx + 11, gy + 11, 0xC0) > 3,
        "check box: a tick when checked");
  SendMessageW(check, BM_SETCHECK, BST_INDETERMINATE, 0);
  p = Print(check);
  Check(p.At(gx + 6, gy + 6) == 0xC7C7C7, "check box: the indeterminate square");
  // A sent BM_SETCHECK still works on a disabled button, so the state can go back to unchecked
  // here for the disabled glyph.
  EnableWindow(check, FALSE);
  SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0);
  p = Print(check);
  // Both halves are needed: no light pixels shows the normal text colour is gone, and the exact
  // grey shows that the caption was still drawn.
  Check(p.CountBrighter(box + 1, 0, p.width, p.height, 0xC0) == 0 &&
            p.Count(box + 1, 0, p.width, p.height, kGreyText) > 5,
        "check box: a disabled caption is grey");
  Check(p.At(gx + 6, gy) == 0x565656 && p.At(gx + 6, gy + 6) == 0x525252,
        "check box: the disabled glyph");
  DestroyWindow(check);

  HWND left = MakeControl(L"Button", L"Left", BS_AUTOCHECKBOX | BS_LEFTTEXT, 10, 30, 100, 13);
  p = Print(left);
  // The glyph box now ends at the control's right edge, 100. With a box of 13 it starts at 87, the
  // glyph starts at 87 + 6 - 6 = 87 and its centre is column 93.
  const int lx = 100 - box + box / 2 - 6;
  Check(p.At(lx + 6, 6) == 0x575757, "check box with the text on the left: glyph at the right");
  Check(p.CountBrighter(lx, 0, p.width, p.height, 0xC0) == 0 &&
            p.CountBrighter(0, 0, lx, p.height, 0xC0) > 5,
        "check box with the text on the left: the caption before the glyph");
  DestroyWindow(left);
}

void TestRadioButton() {
  const int box = SkinCheckBoxSize();
  HWND radio = MakeControl(L"Button", L"Choice", BS_AUTORADIOBUTTON, 10, 30, 100, 16);
  Picture p = Print(radio);
  // Scanning starts right of the glyph box, so light pixels in the glyph itself cannot be taken
  // for the caption.
  Check(p.CountBrighter(box + 1, 0, p.width, p.height, 0xC0) > 5,
        "radio button: the caption in the button text colour beside the glyph");
  EnableWindow(radio, FALSE);
  p = Print(radio);
  Check(p.CountBrighter(box + 1, 0, p.width, p.height, 0xC0) == 0 &&
            p.Count(box + 1, 0, p.width, p.height, kGreyText) > 5,
        "radio button: a disabled caption is grey");
  DestroyWindow(radio);
}

void TestGroupBox() {
  HWND group = MakeControl(L"Button", L"Group", BS_GROUPBOX, 10, 50, 120, 60);
  Picture p = Print(group);
  // An etched frame is a dark line with a light one beside it. The left column shows the dark line
  // just above the bottom row, and the bottom right corner shows the light one.
  Check(p.At(0, p.height - 2) == kShadow && p.At(p.width - 1, p.height - 1) == kHighlight,
        "group box: an etched frame");
  // The box is enabled here, so the grey is its normal caption colour and not a sign of the
  // disabled state.
  Check(p.Count(5, 0, 60, 14, kGreyText) > 5 && p.CountBrighter(5, 0, 60, 14, 0xC0) == 0,
        "group box: the caption in grey over the frame");
  Check(p.At(p.width / 2, p.height / 2) == kFace, "group box: the parent's face inside");
  DestroyWindow(group);
}

// The height of 200 includes the drop-down list. The closed control is much lower, so the checks
// take the height from the picture.
void TestComboBox() {
  HWND combo = MakeControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST, 10, 120, 120, 200);
  SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(L"Medium"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  Picture p = Print(combo);
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  GetComboBoxInfo(combo, &info);
  const int cx = GetSystemMetrics(SM_CXHTHUMB);
  // The drop-down button's left and right limits, measured from the right edge by the system's
  // thumb width. With a client width of 120 and a thumb of 16 they are 101 and 118, and the arrow
  // is looked for in columns 103 to 115, clear of the button's edges.
  const int kl = p.width - cx - 3, kr = p.width - 2;
  Check(p.At(0, 0) == kShadow && p.At(1, 1) == kDark, "combo box: a sunken edge");
  Check(p.At(2, 2) == kField && p.At(4, p.height - 3) == kField,
        "combo box: the field colour right inside the edge");
  Check(p.CountBrighter(kl + 2, 2, kr - 2, p.height - 2, 0xE6) >= 7,
        "combo box: a light arrow on its button");
  Check(p.Count(0, 0, p.width, p.height, kUnpainted) == 0, "combo box: every pixel painted");
  EnableWindow(combo, FALSE);
  p = Print(combo);
  Check(p.At(2, 2) == kFace, "disabled combo box: the face colour in its field");
  Check(p.CountBrighter(kl + 2, 2, kr - 2, p.height - 2, 0xC0) == 0 &&
            p.Count(kl + 2, 2, kr - 2, p.height - 2, kGreyText) >= 7,
        "disabled combo box: a grey arrow");
  DestroyWindow(combo);
}

void TestTrackbar() {
  HWND plain = MakeControl(TRACKBAR_CLASSW, L"", TBS_NOTICKS, 150, 10, 200, 30);
  HWND ticks = MakeControl(TRACKBAR_CLASSW, L"", TBS_AUTOTICKS, 150, 50, 200, 30);
  // A new trackbar runs from 0 to 100, so 50 puts the thumb in the middle, away from the channel's
  // left end where the sunken edge is read.
  for (HWND bar : {plain, ticks})
    SendMessageW(bar, TBM_SETPOS, TRUE, 50);
  RECT thumb, channel;
  // Thumb and channel places are asked from the control, so the checks do not depend on how it
  // lays itself out.
  SendMessageW(plain, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
  SendMessageW(plain, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
  Picture p = Print(plain);
  Check(p.At(channel.left + 1, channel.top) == kShadow &&
            p.At(channel.left + 1, channel.top + 1) == kDark,
        "trackbar: a sunken channel");
  Check(p.At(thumb.left, thumb.top) == kBlack && p.At(thumb.left, thumb.bottom - 1) == kDark,
        "trackbar without ticks: a plain raised thumb");
  SendMessageW(ticks, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
  p = Print(ticks);
  // A thumb that tapers to a point leaves the bottom corners of its rectangle uncovered, so the
  // face colour shows there. The thumb without ticks has its dark edge at the same bottom left
  // corner.
  Check(p.At(thumb.left, thumb.top) == kBlack && p.At(thumb.left, thumb.bottom - 1) == kFace &&
            p.At(thumb.right - 1, thumb.bottom - 1) == kFace,
        "trackbar with ticks: the thumb points down");
  DestroyWindow(plain);
  DestroyWindow(ticks);
}

void TestTabControl() {
  HWND tabs = MakeControl(WC_TABCONTROLW, L"", 0, 150, 90, 220, 100);
  const WCHAR* names[] = {L"One", L"Two", L"Three"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<WCHAR*>(names[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, i, LPARAM(&item));
  }
  SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
  RECT first, second;
  SendMessageW(tabs, TCM_GETITEMRECT, 0, LPARAM(&first));
  SendMessageW(tabs, TCM_GETITEMRECT, 1, LPARAM(&second));
  Picture p = Print(tabs);
  Check(p.At(second.left + 4, second.top - 2) == kBlack &&
            p.At(first.left + 4, first.top - 2) != kBlack,
        "tab control: the selected tab stands two pixels higher");
  // The row just below the tabs is the body's top edge. It stays black under an unselected tab and
  // is broken by the face colour under the selected one.
  Check(
      p.At(second.left + 4, second.bottom) == kFace && p.At(first.left + 4, first.bottom) == kBlack,
      "tab control: the selected tab opens into the body, the others sit on its edge");
  Check(p.At(0, p.height - 1) == kDark && p.At(p.width - 1, p.height - 1) == kDark,
        "tab control: the body has a raised edge");
  DestroyWindow(tabs);
}

void TestListViewAndHeader() {
  HWND list = MakeControl(WC_LISTVIEWW, L"", LVS_REPORT, 10, 330, 300, 150);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 100;
  column.pszText = const_cast<WCHAR*>(L"Name");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, LPARAM(&column));
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<WCHAR*>(L"first");
  SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&item));
  HWND header = HWND(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT headerClient;
  GetClientRect(header, &headerClient);
  HDC dc = GetDC(list);
  // The list's own font has to be selected before measuring, or the height would be that of the
  // context's default font.
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE text;
  GetTextExtentPoint32W(dc, L"Wjg", 3, &text);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // A row is the text height plus one pixel for its grid line. With a text height of 13 and a
  // header 17 high, the lines are expected at y = 18 and y = 32.
  const int row = int(text.cy) + 1, first = headerClient.bottom + 1;
  Picture p = Print(list);
  // Column 200 is beyond the 100-pixel column, so no item text can disturb the pixels read there,
  // and it shows that the lines run on past the last column.
  Check(p.At(200, first) == kShadow && p.At(200, first + row) == kShadow &&
            p.At(200, first + 1) != kShadow,
        "list view: grid lines one row height apart, from one pixel below the header");
  Check(p.At(99, first + row / 2) == kShadow || p.At(100, first + row / 2) == kShadow,
        "list view: a vertical grid line at the column's right edge");
  Check(p.At(250, first + row / 2) == kField, "list view: the window colour between lines");
  EnableWindow(list, FALSE);
  p = Print(list);
  // The style is read after Print, so the check also catches a paint that clears WS_DISABLED and
  // does not put it back.
  Check(p.At(250, first + row / 2) == kFace && (GetWindowLongW(list, GWL_STYLE) & WS_DISABLED),
        "disabled list view: the face colour, and its style keeps WS_DISABLED");
  EnableWindow(list, TRUE);

  // The header is a child window of the list with its own client area, so it needs its own
  // picture, with coordinates starting at its own corner.
  Picture h = Print(header);
  Check(h.At(101, 0) == kBlack || h.At(100, 0) == kBlack,
        "header: the strip after the last column has a raised edge");
  Check(h.CountBrighter(6, 0, 94, h.height, 0xC0) > 5, "header: the column's caption is drawn");
  // Destroying the list destroys its header too.
  DestroyWindow(list);
}

void TestToolbar() {
  HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, 0, 0,
                             300, 40, host, nullptr, instance, nullptr);
  // A toolbar made with CreateWindowExW has to be told the size of TBBUTTON before buttons are
  // added, so that it knows which layout it is given.
  SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 16));
  TBBUTTON buttons[3] = {};
  buttons[0].iBitmap = I_IMAGENONE;
  buttons[0].idCommand = 1;
  buttons[0].fsState = TBSTATE_ENABLED;
  buttons[1].fsStyle = BTNS_SEP;
  buttons[2].iBitmap = I_IMAGENONE;
  buttons[2].idCommand = 2;
  buttons[2].fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
  SendMessageW(bar, TB_ADDBUTTONSW, 3, LPARAM(buttons));
  SendMessageW(bar, TB_AUTOSIZE, 0, 0);
  RECT first, checked;
  SendMessageW(bar, TB_GETITEMRECT, 0, LPARAM(&first));
  // TB_GETITEMRECT takes an index, not a command. The separator is index 1, so the checked button
  // is 2.
  SendMessageW(bar, TB_GETITEMRECT, 2, LPARAM(&checked));
  Picture p = Print(bar);
  Check(p.At(first.left, first.top) == kFace, "toolbar: a plain button has no frame");
  Check(p.At(checked.left, checked.top) == kShadow &&
            p.At(checked.right - 1, checked.bottom - 1) == kHighlight,
        "toolbar: a checked button is framed sunken");
  // Sets the hot button by index without moving the mouse. A toolbar accepts this message only
  // with TBSTYLE_FLAT, which is why the bar is created with that style.
  SendMessageW(bar, TB_SETHOTITEM, 0, 0);
  p = Print(bar);
  Check(p.At(first.left, first.top) == kHighlight && p.At(first.left + 2, first.top + 1) != kFace,
        "toolbar: the hot button is framed raised and shaded");
  DestroyWindow(bar);
}

void TestScrollBar() {
  HWND bar = MakeControl(L"ScrollBar", L"", SBS_HORZ, 10, 500, 234, 17);
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = 100;
  info.nPage = 10;
  // Position 40 keeps the thumb clear of both arrow boxes, which leaves a stretch of bare track
  // before it for the check below.
  info.nPos = 40;
  SetScrollInfo(bar, SB_CTL, &info, FALSE);
  SCROLLBARINFO parts = {};
  parts.cbSize = sizeof(parts);
  GetScrollBarInfo(bar, OBJID_CLIENT, &parts);
  Picture p = Print(bar);
  const int a = GetSystemMetrics(SM_CXHTHUMB);
  Check(p.At(0, 0) == kBlack && p.At(a - 1, p.height - 1) == kDark,
        "scroll bar: raised arrow boxes");
  Check(p.CountBrighter(2, 2, a - 2, p.height - 2, 0xE6) >= 10,
        "scroll bar: a light arrow in the near box");
  Check(p.At(parts.xyThumbTop, 0) == kBlack && p.At(parts.xyThumbTop + 3, p.height / 2) != kField,
        "scroll bar: a raised, shaded thumb at the system's position");
  // Halfway between the near arrow box and the thumb: with a box of 16 and a thumb at 90, that is
  // x = 53.
  Check(p.At((a + parts.xyThumbTop) / 2, p.height / 2) == kField,
        "scroll bar: the track in the window colour");
  EnableWindow(bar, FALSE);
  p = Print(bar);
  // The thumb position was taken while the bar was enabled, so this reads the very place where the
  // thumb was and expects bare track.
  Check(p.At(parts.xyThumbTop + 3, p.height / 2) == kField &&
            p.CountBrighter(2, 2, a - 2, p.height - 2, 0xC0) == 0,
        "disabled scroll bar: no thumb, grey arrows");
  DestroyWindow(bar);
}

void TestStatics() {
  HWND plain = MakeControl(L"Static", L"Label", SS_LEFT, 200, 300, 80, 16);
  HWND sunken = MakeControl(L"Static", L"", SS_SUNKEN, 200, 320, 80, 20);
  Picture p = Print(plain);
  Check(p.CountBrighter(0, 0, p.width, p.height, 0xC0) > 5,
        "static: an enabled label is drawn by the control in the skin's colours");
  EnableWindow(plain, FALSE);
  p = Print(plain);
  Check(p.Count(0, 0, p.width, p.height, kGreyText) > 5 &&
            p.CountBrighter(0, 0, p.width, p.height, 0xC0) == 0,
        "static: a disabled label is drawn grey by the skin");
  p = Print(sunken);
  // This static has no text, so its centre shows the plain fill.
  Check(
      p.Count(0, 0, p.width, p.height, kUnpainted) == 0 && p.At(p.width / 2, p.height / 2) == kFace,
      "static: a sunken static is filled with the parent's face colour");
  DestroyWindow(plain);
  DestroyWindow(sunken);
}

}  // namespace

extern "C" int wmain(int, WCHAR**) {
  instance = GetModuleHandleW(nullptr);
  shellState.instance = instance;
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW hostClass = {};
  hostClass.cbSize = sizeof(hostClass);
  hostClass.lpfnWndProc = HostProc;
  hostClass.hInstance = instance;
  hostClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  hostClass.lpszClassName = kHostClass;
  RegisterClassExW(&hostClass);

  // The scheme and hooks come before the host window, so the host and the controls are created
  // with the hooks already in place.
  SelectSkinScheme(2);
  InstallSkinHooks();
  host = CreateWindowExW(0, kHostClass, L"painters", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                         600, nullptr, nullptr, instance, nullptr);
  TestStatusBar();
  TestCheckBox();
  TestRadioButton();
  TestGroupBox();
  TestComboBox();
  TestTrackbar();
  TestTabControl();
  TestListViewAndHeader();
  TestToolbar();
  TestScrollBar();
  TestStatics();
  // The host goes before the skin is shut down, so no window of the tests is left that could still
  // call a painter.
  DestroyWindow(host);
  ShutdownSkin();
  std::printf("%s: %d check(s) failed\n", failures ? "FAILED" : "passed", failures);
  return failures ? 1 : 0;
}
