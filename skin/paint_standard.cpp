// Painters of the standard controls: check boxes, radio buttons, statics, combo boxes
// and scroll bars. Each draws the whole client area off-screen and copies it in one go,
// so that a repaint never shows the system's colours for a moment.
#include <algorithm>

#include "shell/resource_images.h"
#include "skin/draw.h"
#include "skin/paint.h"
#include "skin/paint_canvas.h"
#include "skin/skin.h"

namespace {

// Counts the terminating zero, so a caption shows at most 1023 characters.
constexpr int kCaptionLength = 1024;

COLORREF Colour(int index) {
  return SkinColor(index);
}

// The width of the letter "t": the gap between a glyph and its caption.
int LetterGap(HDC dc) {
  // Measured in the font selected at the moment, so callers select the window's font first.
  SIZE size = {};
  GetTextExtentPoint32W(dc, L"t", 1, &size);
  return size.cx;
}

// Asks the replaced procedure directly, which keeps the query from passing through the skin's own
// window procedure; without one, the message is sent normally.
int CheckState(const SkinPaint& paint) {
  if (paint.previousProc)
    return int(CallWindowProcW(paint.previousProc, paint.window, BM_GETCHECK, 0, 0));
  return int(SendMessageW(paint.window, BM_GETCHECK, 0, 0));
}

// Draws the named check glyph centred in `box`; nothing when it cannot be loaded.
void DrawCheckGlyph(HDC dc, const char* name, const SkinRect& box) {
  // Names are widened character by character, which suits plain ASCII names. The loop stops at 31,
  // so the last element stays zero and ends the string.
  WCHAR wide[32] = {};
  for (int i = 0; name[i] && i < 31; ++i)
    wide[i] = WCHAR(name[i]);
  uint8_t reduced = 0;
  HBITMAP glyph = LoadPngResource(GetModuleHandleW(nullptr), wide, &reduced);
  if (!glyph)
    return;
  BITMAP info = {};
  GetObjectW(glyph, sizeof(info), &info);
  int x, y;
  CentreGlyph(box, info.bmWidth, info.bmHeight, &x, &y);
  DrawStateW(dc, nullptr, nullptr, LPARAM(glyph), 0, x, y, info.bmWidth, info.bmHeight, DST_BITMAP);
  // The glyph is loaded anew for each paint and released here, so nothing is left over between
  // paints.
  DeleteObject(glyph);
}

void FillSkinRect(HDC dc, const SkinRect& r, HBRUSH brush) {
  const RECT rect = ToRect(r);
  FillRect(dc, &rect, brush);
}

}  // namespace

// The skin draws background, glyph and caption itself; the previous procedure is asked for the
// check state but does not paint.
void PaintCheckBox(SkinPaint& paint) {
  const int boxSize = SkinCheckBoxSize();
  ClientCanvas canvas(paint);
  if (!canvas.ok())
    return;
  HDC dc = canvas.dc();
  const RECT client = canvas.client;
  const int w = canvas.w, h = canvas.h;
  const bool leftText = paint.style & BS_LEFTTEXT;
  HBRUSH parentBrush = ParentBrush(paint.window, WM_CTLCOLORBTN, dc);
  FillRect(dc, &client, parentBrush);

  const int state = CheckState(paint);
  // The layout is computed twice. The glyph's box is taken from this one, with no gap, and the
  // text box from the second, whose gap can be measured only once the font is selected.
  const CheckBoxLayout glyph = CheckBoxGeometry(w, h, boxSize, leftText, 0);
  DrawCheckGlyph(dc, CheckGlyphName(state, IsWindowEnabled(paint.window)), glyph.glyphBox);

  ScopedSelect font(dc, WindowFont(paint.window));
  UINT flags = (paint.style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_WORDBREAK;
  const CheckBoxLayout layout = CheckBoxGeometry(w, h, boxSize, leftText, LetterGap(dc));
  if (layout.rightAligned)
    flags |= DT_RIGHT;
  RECT text = ToRect(layout.text);
  WCHAR caption[kCaptionLength] = {};
  GetWindowTextW(paint.window, caption, kCaptionLength);
  // DT_CALCRECT overwrites the rectangle it is given, so a copy is measured and `text` keeps its
  // width.
  RECT measured = text;
  DrawTextW(dc, caption, -1, &measured, flags | DT_CALCRECT);
  // Centres the caption by its measured height: 13 pixels of text in a control 20 high start at
  // (20 - 13 - 1) / 2 = 3. A caption taller than the control gets a negative top and starts above
  // the client area.
  text.top = (h - (measured.bottom - measured.top) - 1) / 2;
  FillRect(dc, &text, parentBrush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, StateTextColour(paint.window));
  DrawTextW(dc, caption, -1, &text, flags);
  canvas.Finish();
}

// Works the other way round from the check box: the control paints itself, and the skin then
// replaces just the caption.
void PaintRadioButton(SkinPaint& paint) {
  const int boxSize = SkinCheckBoxSize();
  ClientCanvas canvas(paint);
  if (!canvas.ok())
    return;
  HDC dc = canvas.dc();
  const int w = canvas.w, h = canvas.h;
  // Nothing fills the bitmap beforehand, so the background around the glyph comes from this call.
  PreviousProcPaints(paint, dc);

  WCHAR caption[kCaptionLength] = {};
  GetWindowTextW(paint.window, caption, kCaptionLength);
  // With no caption, the control's own picture is copied as it is.
  if (caption[0]) {
    ScopedSelect font(dc, WindowFont(paint.window));
    const bool multiline = paint.style & BS_MULTILINE;
    const UINT flags = multiline ? DT_WORDBREAK : DT_SINGLELINE | DT_WORDBREAK;
    RECT text = ToRect(RadioGeometry(w, h, boxSize, LetterGap(dc), multiline).text);
    // Wipes the caption the control has just drawn; otherwise the two texts would lie on top of
    // each other.
    FillRect(dc, &text, ParentBrush(paint.window, WM_CTLCOLORBTN, dc));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, StateTextColour(paint.window));
    DrawTextW(dc, caption, -1, &text, flags);
  }
  canvas.Finish();
}

// The decision comes before the target DC is taken. BeginPaint would clear the update region, and
// the static's own procedure would then find nothing left to paint after a false result.
bool PaintStatic(SkinPaint& paint) {
  WCHAR caption[kCaptionLength] = {};
  GetWindowTextW(paint.window, caption, kCaptionLength);
  const bool enabled = IsWindowEnabled(paint.window);
  const WNDPROC classProc = StaticClassProc();
  // Both procedures must be known: if the class could not be read, the static does not count as
  // subclassed.
  const bool subclassed = paint.previousProc && classProc && paint.previousProc != classProc;
  if (!StaticIsSkinPainted(paint.style, paint.exStyle, caption[0] != 0, enabled, subclassed))
    return false;

  HDC target = SkinTargetDc(paint);
  RECT window;
  GetWindowRect(paint.window, &window);
  // The size is that of the window, not of its client area, because the frames drawn below belong
  // to the window's border.
  const int W = window.right - window.left, H = window.bottom - window.top;
  OffscreenDraw off(target, W + 1, H + 1);
  // The DC has been taken by now, so the message counts as handled even though nothing could be
  // drawn.
  if (!off.ok())
    return true;
  HDC dc = off.dc();
  const RECT all{0, 0, W + 1, H + 1};
  FillRect(dc, &all, ParentBrush(paint.window, WM_CTLCOLORSTATIC, dc));
  // The type is a number in the low bits, not a set of flags, so it is masked out and compared as
  // a whole.
  const DWORD type = paint.style & 0x1F;
  // The owner's drawing goes into the bitmap first, under the frames that follow.
  if (type == SS_OWNERDRAW)
    PreviousProcPaints(paint, dc);

  const bool clientEdge = paint.exStyle & WS_EX_CLIENTEDGE;
  const bool staticEdge = paint.exStyle & WS_EX_STATICEDGE;
  const bool sunken = paint.style & SS_SUNKEN;
  RECT text = all;
  // Makes up for the offset of the final copy. Without a client edge the bitmap lands at -1, so a
  // text box starting at 1 begins at client position 0; with one it lands at -2, and the inset of
  // 2 below does the same.
  if (!clientEdge) {
    text.left += 1;
    text.top += 1;
  }
  if (!sunken && !clientEdge) {
    const bool etched = type == SS_ETCHEDFRAME || type == SS_GRAYFRAME || type == SS_GRAYRECT ||
                        type == SS_ETCHEDVERT || type == SS_ETCHEDHORZ;
    if (etched) {
      // A static two pixels high is a horizontal line and gets one side, and one two pixels wide
      // is a vertical line. Height is tested first, so 200 by 2 takes the bottom side, 2 by 100
      // the left, and larger ones all four.
      const unsigned sides = H == 2 ? kSideBottom : W == 2 ? kSideLeft : kSidesAll;
      DrawSkinEdge(dc, 0, 0, W, H, kEdgeEtched, sides);
      InflateRect(&text, -1, -1);
    } else if (staticEdge) {
      DrawFrameEdges(dc, 0, 0, W, H, Colour(kColourShadow), Colour(kColourHighlight), kSidesAll);
      InflateRect(&text, -1, -1);
    }
  } else {
    if (H <= 2) {
      DrawFrameEdges(dc, 0, 0, W, H, Colour(kColourShadow), Colour(kColourHighlight), kSideBottom);
      DrawFrameEdges(dc, 1, 1, W - 2, H - 2, Colour(kColourHighlight), Colour(kColourShadow),
                     kSideBottom);
    } else {
      DrawFrameEdges(dc, 0, 0, W, H, Colour(kColourShadow), Colour(kColourHighlight), kSidesAll);
      // A static edge stays one ring deep; the inner, darker ring is added for the deeper sunken
      // look.
      if (!staticEdge)
        DrawFrameEdges(dc, 1, 1, W - 2, H - 2, Colour(kColourDarkShadow), Colour(kColourLight),
                       kSidesAll);
    }
    InflateRect(&text, -2, -2);
  }

  if (caption[0]) {
    ScopedSelect font(dc, WindowFont(paint.window));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, StateTextColour(paint.window));
    DrawTextW(dc, caption, -1, &text, StaticTextFlags(paint.style));
  }

  // Controls lying inside the static paint themselves.
  HWND parent = GetParent(paint.window);
  if (parent) {
    // These are siblings of the static under the same parent. The comparison is strict on all four
    // sides: in a static from 0 to 100, a control from 1 to 99 is cut out, while one that touches
    // an edge is painted over.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (child == paint.window || !IsWindowVisible(child))
        continue;
      RECT r;
      GetWindowRect(child, &r);
      if (r.left > window.left && r.right < window.right && r.top > window.top &&
          r.bottom < window.bottom) {
        MapWindowPoints(nullptr, paint.window, reinterpret_cast<POINT*>(&r), 2);
        ExcludeClipRect(target, r.left, r.top, r.right, r.bottom);
      }
    }
  }
  // The bitmap's origin is one pixel outside the client area (two with a client edge),
  // where a bordered static's window begins.
  if (clientEdge)
    off.Copy(target, -2, -2, W, H, 0, 0);
  else
    off.Copy(target, -1, -1, W + 1, H + 1, 0, 0);
  return true;
}

// Draws the field first, through the previous procedure or as an owner-drawn item, and then the
// frame and the drop-down button over it.
void PaintComboBox(SkinPaint& paint) {
  ClientCanvas canvas(paint);
  // Child windows of the combo paint themselves, so the copy must not touch them.
  ExcludeVisibleChildren(canvas.target, paint.window);
  if (!canvas.ok())
    return;
  HDC dc = canvas.dc();
  const RECT client = canvas.client;
  const int w = canvas.w, h = canvas.h;
  const bool enabled = IsWindowEnabled(paint.window);
  // This bit decides the background colour, the ring around the field, and whether a button or a
  // simple combo's frame is drawn.
  const bool dropDown = paint.style & 0x2;
  FillRect(dc, &client, SkinBrush(dropDown && enabled ? kColourWindow : kColourFace));
  const SkinRect button = ComboButtonRect(w, h, GetSystemMetrics(SM_CXHTHUMB));

  if (!(paint.style & CBS_OWNERDRAWFIXED)) {
    PreviousProcPaints(paint, dc);
    if (dropDown) {
      // Wine's combo box rings its text field with a one-pixel frame in the system's
      // window colour: give that ring the field's own colour, so that no light frame
      // shows inside the dark one.
      const RECT ring{2, 2, button.left, h - 2};
      FrameRect(dc, &ring, SkinBrush(enabled ? kColourWindow : kColourFace));
    }
  } else {
    // For an owner-drawn combo the control's own painting is skipped and the selected item is
    // requested here. Without a selection the result is negative and the field stays blank.
    const LRESULT selection = SendMessageW(paint.window, CB_GETCURSEL, 0, 0);
    if (selection >= 0) {
      ScopedSelect font(dc, WindowFont(paint.window));
      DRAWITEMSTRUCT item = {};
      item.CtlType = ODT_COMBOBOX;
      item.itemID = UINT(selection);
      item.itemAction = ODA_DRAWENTIRE;
      item.hwndItem = paint.window;
      // The item is drawn into the bitmap, so it reaches the screen together with the frame.
      item.hDC = dc;
      // Three pixels at the edges stay free for the frame, and the item ends where the button
      // begins: in a combo 21 high it runs from 3 to 18.
      item.rcItem = RECT{3, 3, button.left, h - 3};
      item.itemData = ULONG_PTR(SendMessageW(paint.window, CB_GETITEMDATA, selection, 0));
      SendMessageW(paint.window, WM_DRAWITEM, 0, LPARAM(&item));
    }
  }

  if (!dropDown) {
    // A simple combo: a sunken frame around the edit part above its list.
    HWND list = FindWindowExW(paint.window, nullptr, L"ComboLBox", nullptr);
    if (list) {
      RECT r;
      GetWindowRect(list, &r);
      MapWindowPoints(nullptr, paint.window, reinterpret_cast<POINT*>(&r), 2);
      const int y = r.top;
      // The frame ends where the list begins: with the list at 24, the outer ring is 24 high and
      // the inner one, starting at 1, is 22 high. Without a list, no frame is drawn.
      if (y > 0) {
        DrawFrameEdges(dc, 0, 0, w, y, Colour(kColourShadow), Colour(kColourHighlight), kSidesAll);
        DrawFrameEdges(dc, 1, 1, w - 2, y - 2, Colour(kColourDarkShadow), Colour(kColourLight),
                       kSidesAll);
      }
    }
  } else {
    DrawSkinEdgeAll(dc, 0, 0, w, h, kEdgeSunken);
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(paint.window, &cursor);
    const RECT k = ToRect(button);
    // The pressed look is worked out while painting, from the mouse button and the cursor, and not
    // from any state of the combo. It therefore changes only when the combo is painted again.
    const bool pressed = GetKeyState(VK_LBUTTON) < 0 && PtInRect(&k, cursor);
    FillRect(dc, &k, SkinBrush(kColourFace));
    ShadeFill(dc, k, Colour(kColourFace), true, pressed);
    DrawFrame3d(dc, k.left, k.top, k.right - k.left, k.bottom - k.top, Colour(kColourLight),
                Colour(kColourDarkShadow));
    // A raised button has two rings; a pressed one keeps just the outer ring, and its arrow moves
    // one pixel right and down.
    if (!pressed)
      DrawFrame3d(dc, k.left + 1, k.top + 1, k.right - k.left - 2, k.bottom - k.top - 2,
                  Colour(kColourHighlight), Colour(kColourShadow));
    const int p = pressed ? 1 : 0;
    DrawTriangleRows(dc, (k.left + k.right) / 2 - 4 + p, (k.top + k.bottom) / 2 - 2 + p, 8, 4,
                     !enabled);
  }
  canvas.Finish();
}

namespace {

// The arrows and thumb of a scroll bar that is not a size box.
void PaintScrollParts(const SkinPaint& paint, HDC dc, int w, int h) {
  const bool vertical = paint.style & SBS_VERT;
  // The system's thumb size serves as the length of both arrow boxes, across either kind of bar.
  const int a = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  const SkinRect nearBox = vertical ? SkinRect{0, 0, w, a} : SkinRect{0, 0, a, h};
  const SkinRect farBox = vertical ? SkinRect{0, h - a, w, h} : SkinRect{w - a, 0, w, h};
  const int start = vertical ? nearBox.bottom : nearBox.right;
  const int end = vertical ? farBox.top : farBox.left;
  // A bar too short for both arrows gets no parts at all: with boxes of 17 in a bar 30 long,
  // `start` is 17 and `end` is 13.
  if (start >= end)
    return;
  const bool enabled = IsWindowEnabled(paint.window);
  for (const SkinRect& box : {nearBox, farBox}) {
    FillSkinRect(dc, box, SkinBrush(kColourFace));
    DrawSkinEdgeAll(dc, box.left, box.top, box.right, box.bottom, kEdgeRaised);
  }
  auto centreX = [](const SkinRect& r) { return (r.left + r.right) / 2; };
  auto centreY = [](const SkinRect& r) { return (r.top + r.bottom) / 2; };
  if (vertical) {
    // The sign of the size turns the triangle, so the near and far arrows point away from each
    // other.
    DrawTriangleRows(dc, centreX(nearBox) - 3, centreY(nearBox) + 2, 7, -4, !enabled);
    DrawTriangleRows(dc, centreX(farBox) - 3, centreY(farBox) - 1, 7, 4, !enabled);
  } else {
    DrawTriangleColumns(dc, centreX(nearBox) + 1, centreY(nearBox) - 4, -4, 0, !enabled);
    DrawTriangleColumns(dc, centreX(farBox) - 1, centreY(farBox) - 4, 4, 0, !enabled);
  }
  // A disabled bar shows its arrows but no thumb.
  if (!enabled)
    return;

  SCROLLBARINFO bar = {};
  bar.cbSize = sizeof(bar);
  GetScrollBarInfo(paint.window, OBJID_CLIENT, &bar);
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(paint.window, SB_CTL, &info);
  int thumbNear = bar.xyThumbTop, thumbFar = bar.xyThumbBottom;
  // While the bar holds the mouse capture, the thumb is computed from the cursor so that it can
  // follow the drag. The system's span goes in as well, along with range, page and track position.
  if (GetCapture() == paint.window) {
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(paint.window, &cursor);
    ScrollDrag drag;
    drag.length = vertical ? h : w;
    drag.arrow = a;
    drag.start = start;
    drag.end = end;
    drag.minimum = info.nMin;
    drag.maximum = info.nMax;
    drag.page = info.nPage;
    drag.trackPos = info.nTrackPos;
    drag.systemNear = thumbNear;
    drag.systemFar = thumbFar;
    // Only the coordinate along the bar matters, and the same holds for the length above.
    drag.cursor = vertical ? cursor.y : cursor.x;
    DraggedThumbSpan(drag, &thumbNear, &thumbFar);
  }
  // An empty span means no thumb. The structure starts zeroed, so a failed query also ends here
  // unless a drag supplies a span.
  if (thumbFar <= thumbNear)
    return;
  const RECT thumb = vertical ? RECT{0, thumbNear, w, thumbFar} : RECT{thumbNear, 0, thumbFar, h};
  FillRect(dc, &thumb, SkinBrush(kColourFace));
  if (!vertical)
    ShadeFill(dc, thumb, Colour(kColourFace), true, false);
  DrawSkinEdgeAll(dc, thumb.left, thumb.top, thumb.right, thumb.bottom, kEdgeRaised);
}

}  // namespace

void PaintScrollBar(SkinPaint& paint) {
  ClientCanvas canvas(paint);
  if (!canvas.ok())
    return;
  HDC dc = canvas.dc();
  const RECT client = canvas.client;
  const int w = canvas.w, h = canvas.h;
  FillRect(dc, &client, ParentBrush(paint.window, WM_CTLCOLORSCROLLBAR, dc));
  {
    // With the null brush, Rectangle draws outlines and leaves the background just filled.
    ScopedSelect brush(dc, GetStockObject(NULL_BRUSH));
    HPEN shadow = CreatePen(PS_SOLID, 0, Colour(kColourShadow));
    HPEN face = CreatePen(PS_SOLID, 0, Colour(kColourFace));
    HGDIOBJ previous = SelectObject(dc, shadow);
    Rectangle(dc, 0, 0, w, h);
    SelectObject(dc, face);
    // The second outline lies one pixel inside the first, in the face colour.
    Rectangle(dc, 1, 1, w - 1, h - 1);
    SelectObject(dc, previous);
    DeleteObject(shadow);
    DeleteObject(face);
  }
  if (paint.style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    // A size box covers the background and both outlines drawn above and shows only its grip
    // lines.
    FillRect(dc, &client, SkinBrush(kColourFace));
    HPEN shadow = CreatePen(PS_SOLID, 0, Colour(kColourShadow));
    HPEN highlight = CreatePen(PS_SOLID, 0, Colour(kColourHighlight));
    HGDIOBJ previous = SelectObject(dc, shadow);
    for (const GripLine& line : SizeGripLines(w, h, paint.style & SBS_SIZEBOXTOPLEFTALIGN)) {
      SelectObject(dc, line.highlight ? highlight : shadow);
      MoveToEx(dc, line.x1, line.y1, nullptr);
      LineTo(dc, line.x2, line.y2);
    }
    // The pens must leave the DC before they are deleted.
    SelectObject(dc, previous);
    DeleteObject(shadow);
    DeleteObject(highlight);
  } else {
    PaintScrollParts(paint, dc, w, h);
  }
  canvas.Finish();
}
