// The skin's drawing primitives and the helpers its painters share.
#include "skin/draw.h"

// Wine's uxtheme.h declares its functions without C linkage for C++.
extern "C" {
#include <uxtheme.h>
}

#include <algorithm>

#include "skin/skin.h"

namespace {

COLORREF Colour(int index) {
  return SkinColor(index);
}

void FillSkinRect(HDC dc, const SkinRect& r, COLORREF colour) {
  FillSolid(dc, r.left, r.top, r.Width(), r.Height(), colour);
}

// The tone of intensity v of a colour (hue h, saturation s); black for 0.
COLORREF Tone(const SkinHsi& hsi, int v) {
  if (v == 0)
    return RGB(0, 0, 0);
  const SkinRgb rgb = HsiToRgb(hsi.hue, hsi.saturation, uint8_t(v));
  return RGB(rgb.red, rgb.green, rgb.blue);
}

// The visible siblings of `window` accepted by `keep` (given the sibling's and the
// window's screen rectangles), removed from `dc`'s clipping region.
template <typename Keep>
void ExcludeSiblings(HDC dc, HWND window, Keep keep) {
  HWND parent = GetParent(window);
  if (!parent)
    return;
  RECT own;
  GetWindowRect(window, &own);
  for (HWND sibling = GetWindow(parent, GW_CHILD); sibling;
       sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == window || !IsWindowVisible(sibling))
      continue;
    // Both rectangles are still in screen coordinates when `keep` compares them. Only an accepted
    // one is converted to the window's client coordinates, which are those of `dc`.
    RECT r;
    GetWindowRect(sibling, &r);
    if (!keep(r, own))
      continue;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
}

}  // namespace

void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

HFONT WindowFont(HWND window) {
  return HFONT(SendMessageW(window, WM_GETFONT, 0, 0));
}

void FillSolid(HDC dc, int x, int y, int width, int height, COLORREF colour) {
  SetBkColor(dc, colour);
  const RECT r{x, y, x + width, y + height};
  // No text is drawn: ETO_OPAQUE fills the rectangle with the background colour just set, which
  // saves creating a brush.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void DrawFrameEdges(HDC dc,
                    int x,
                    int y,
                    int width,
                    int height,
                    COLORREF topLeft,
                    COLORREF bottomRight,
                    unsigned sides) {
  for (const FrameLine& line : FrameEdgeLines(x, y, width, height, sides))
    FillSkinRect(dc, line.rect, line.topLeftColour ? topLeft : bottomRight);
}

void DrawFrame3d(HDC dc,
                 int x,
                 int y,
                 int width,
                 int height,
                 COLORREF topLeft,
                 COLORREF bottomRight) {
  DrawFrameEdges(dc, x, y, width, height, topLeft, bottomRight, kSidesAll);
}

void DrawSkinEdge(HDC dc, int left, int top, int right, int bottom, unsigned edge, unsigned sides) {
  const EdgeColours c = SkinEdgeColours(edge);
  const int width = right - left, height = bottom - top;
  // A negative index means that the edge has no such frame. The inner frame lies one pixel further
  // in, so it is 2 pixels narrower and lower.
  if (c.outerTopLeft >= 0)
    DrawFrameEdges(dc, left, top, width, height, Colour(c.outerTopLeft), Colour(c.outerBottomRight),
                   sides);
  if (c.innerTopLeft >= 0)
    DrawFrameEdges(dc, left + 1, top + 1, width - 2, height - 2, Colour(c.innerTopLeft),
                   Colour(c.innerBottomRight), sides);
}

void DrawSkinEdgeAll(HDC dc, int left, int top, int right, int bottom, unsigned edge) {
  DrawSkinEdge(dc, left, top, right, bottom, edge, kSidesAll);
}

void DrawTriangleRows(HDC dc, int x, int y, int width, int height, bool disabled) {
  ScopedPen pen(dc, Colour(disabled ? kColourGreyText : kColourButtonText));
  // LineTo leaves out its end point, so row.right is the first pixel not painted; the same holds
  // for column.bottom in DrawTriangleColumns.
  for (const SkinRect& row : TriangleRows(x, y, width, height))
    DrawLine(dc, row.left, row.top, row.right, row.top);
}

void DrawTriangleColumns(HDC dc, int x, int y, int direction, int, bool disabled) {
  ScopedPen pen(dc, Colour(disabled ? kColourGreyText : kColourButtonText));
  for (const SkinRect& column : TriangleColumns(x, y, direction))
    DrawLine(dc, column.left, column.top, column.left, column.bottom);
}

void DrawButtonFace(HDC dc, const RECT& rect, unsigned flags) {
  FillRect(dc, &rect, SkinBrush(kColourFace));
  int inset = 0;
  for (const FacePair& pair : ButtonFaceFrames(flags)) {
    // Each further frame lies one pixel inside the one before. On a 75 x 23 button the first is 75
    // x 23 and the second 73 x 21.
    DrawFrameEdges(dc, rect.left + inset, rect.top + inset, rect.right - rect.left - 2 * inset,
                   rect.bottom - rect.top - 2 * inset, Colour(pair.topLeft),
                   Colour(pair.bottomRight), kSidesAll);
    ++inset;
  }
}

void PaintGroupBox(HDC dc, HWND window, unsigned) {
  RECT rc;
  GetClientRect(window, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // Frame and caption are composed in memory and reach the screen in one copy, so the half-drawn
  // stages do not flicker.
  OffscreenDraw off(dc, w, h);
  if (!off.ok())
    return;
  HDC memory = off.dc();
  // The parent is asked before the text colours are set, because its answer to the message may
  // change the colours of the DC it is given.
  HBRUSH parentBrush = ParentBrush(window, WM_CTLCOLORBTN, memory);
  FillRect(memory, &rc, parentBrush);

  // The font must be selected before the caption is measured, or the gap in the frame would not
  // fit the text.
  ScopedSelect font(memory, WindowFont(window));
  SetTextColor(memory, Colour(kColourGreyText));
  SetBkColor(memory, Colour(kColourFace));
  SetBkMode(memory, OPAQUE);

  WCHAR caption[256] = {};
  GetWindowTextW(window, caption, 256);
  const int length = lstrlenW(caption);
  SIZE extent = {};
  GetTextExtentPoint32W(memory, caption, length, &extent);
  RECT measured{0, 0, extent.cx, extent.cy};
  DrawTextW(memory, caption, length, &measured,
            DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  const int cw = measured.right - measured.left, ch = measured.bottom - measured.top;

  {
    // Rectangle also fills its inside; the null brush leaves the parent's background showing
    // there.
    ScopedSelect brush(memory, GetStockObject(NULL_BRUSH));
    {
      ScopedPen pen(memory, Colour(kColourHighlight));
      // The light rectangle lies one pixel right of and below the dark one, which is drawn second
      // and wins where they cross. Together they look etched. With a caption 16 pixels high, the
      // dark top line is at y = 8 and the light one at y = 9.
      Rectangle(memory, 1, ch / 2 + 1, w, h);
    }
    ScopedPen pen(memory, Colour(kColourShadow));
    Rectangle(memory, 0, ch / 2, w - 1, h - 1);
  }

  RECT box{0, 0, 0, 0};
  if (length > 0) {
    // The box leaves 2 pixels free on each side of the caption: a text 60 wide gives a box from 5
    // to 69 and text from 7 to 67. In a narrow window the box stops 5 pixels before the right edge
    // and the text ends in an ellipsis.
    box = RECT{5, 0, std::min(w - 5, cw + 9), ch};
    // Wipes out the frame lines behind the caption.
    FillRect(memory, &box, parentBrush);
    RECT text{box.left + 2, box.top, box.right - 2, box.bottom};
    SetBkMode(memory, TRANSPARENT);
    DrawTextW(memory, caption, length, &text,
              DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }

  // Controls placed on the box paint themselves; a window that encloses the whole box
  // (the dialog behind it, say) is no such control.
  ExcludeSiblings(dc, window, [](const RECT& s, const RECT& g) {
    const bool intersects =
        s.left < g.right && s.right > g.left && s.top < g.bottom && s.bottom > g.top;
    const bool encloses =
        s.left < g.left && s.right > g.right && s.top < g.top && s.bottom > g.bottom;
    return intersects && !encloses;
  });
  // The caption strip is added back after the siblings were cut out, so the caption is painted
  // even where a control overlaps it. ExtSelectClipRgn works on a copy, so the region can be
  // deleted at once. Without a caption the box is empty and this is skipped.
  if (box.right > 0) {
    HRGN region = CreateRectRgn(box.left, box.top, box.right, box.bottom);
    ExtSelectClipRgn(dc, region, RGN_OR);
    DeleteObject(region);
  }
  off.Copy(dc, rc.left, rc.top, w, h, 0, 0);
}

void ShadeFill(HDC dc, const RECT& rect, COLORREF colour, bool rows, bool pressed) {
  // Hue and saturation stay fixed over the whole fill; only the intensity follows the profile.
  const SkinHsi hsi = RgbToHsi(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  const int start = rows ? rect.top : rect.left;
  const int end = rows ? rect.bottom : rect.right;
  const std::vector<int> tones = ShadeProfile(start, end, hsi.intensity, rows && pressed);
  // Runs of equal tone are filled at once: the same pixels as a line per row or column.
  size_t i = 0;
  // tones[i] belongs to row or column start + i. With start 10 and tones 90, 90, 80, the first
  // fill covers 10 and 11 and the second covers 12.
  while (i < tones.size()) {
    size_t j = i + 1;
    while (j < tones.size() && tones[j] == tones[i])
      ++j;
    const COLORREF tone = Tone(hsi, tones[i]);
    const int from = start + int(i), to = start + int(j);
    if (rows)
      FillSolid(dc, rect.left, from, rect.right - rect.left, to - from, tone);
    else
      FillSolid(dc, from, rect.top, to - from, rect.bottom - rect.top, tone);
    i = j;
  }
}

// ---- shared helpers ----------------------------------------------------------------

OffscreenDraw::OffscreenDraw(HDC target, int width, int height) {
  memory_ = CreateCompatibleDC(target);
  // The bitmap is made for the target, not for the memory DC, whose initial bitmap is monochrome
  // and would give a monochrome one. Sizes below 1 are raised to 1.
  bitmap_ = CreateCompatibleBitmap(target, std::max(width, 1), std::max(height, 1));
  if (memory_ && bitmap_)
    previous_ = SelectObject(memory_, bitmap_);
}

OffscreenDraw::~OffscreenDraw() {
  // The order matters: a bitmap cannot be deleted properly while it is selected into a DC, so the
  // previous one goes back first.
  if (previous_)
    SelectObject(memory_, previous_);
  if (bitmap_)
    DeleteObject(bitmap_);
  if (memory_)
    DeleteDC(memory_);
}

void OffscreenDraw::Copy(HDC target, int x, int y, int width, int height, int sourceX, int sourceY)
    const {
  if (ok())
    BitBlt(target, x, y, width, height, memory_, sourceX, sourceY, SRCCOPY);
}

HBRUSH ParentBrush(HWND window, UINT kind, HDC dc) {
  HWND parent = GetParent(window);
  // The brush stays the property of whoever supplied it, so callers must not delete it.
  HBRUSH brush = parent ? HBRUSH(SendMessageW(parent, kind, WPARAM(dc), LPARAM(window))) : nullptr;
  return brush ? brush : SkinBrush(kColourFace);
}

COLORREF StateTextColour(HWND window) {
  return Colour(IsWindowEnabled(window) ? kColourButtonText : kColourGreyText);
}

void ExcludeVisibleChildren(HDC dc, HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Hidden children are not cut out, since the window itself has to paint the place where they
    // lie. Only direct children are visited.
    if (!IsWindowVisible(child))
      continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
}

void RemoveVisualStyle(HWND window) {
  // An empty class list does not take (Wine refuses the empty string); one that names
  // no theme class does. Wine does not tell the control, so it is told here.
  SetWindowTheme(window, L" ", L" ");
  SendMessageW(window, WM_THEMECHANGED, 0, 0);
}

bool SkinClassIs(HWND window, const char* name) {
  // Room for 18 characters and the terminator. A longer class name is cut off, so it is compared
  // by its first 18 characters.
  WCHAR buffer[19] = {};
  GetClassNameW(window, buffer, 19);
  int i = 0;
  for (; buffer[i] && name[i]; ++i) {
    WCHAR a = buffer[i];
    char b = name[i];
    if (a >= 'a' && a <= 'z')
      a = WCHAR(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z')
      b = char(b - 'a' + 'A');
    if (a != WCHAR(b))
      return false;
  }
  // Both names must end together, so "Button" does not match a class called "ButtonEx".
  return buffer[i] == 0 && name[i] == 0;
}
