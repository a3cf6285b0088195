// The control skin's drawing primitives: solid fills, two-colour frames, the system's
// edge drawing redone in the palette's colours, arrow glyphs, the face of an owner-drawn
// button, the group-box painter and a shaded fill; and the helpers that every skinned
// painter shares (off-screen drawing, parent brushes, state text colour, clipping out
// children).
//
// Colour k below is SkinColor(k), brush k is SkinBrush(k): the palette's override of
// system colour index k, or the system's own (skin/skin.h). Every operation leaves the
// DC's selected objects as it found them and deletes the pens and brushes it creates.
#pragma once

#include <windows.h>

#include "skin/draw_rules.h"

// Paints x, y, x + width, y + height in `colour` (ExtTextOutW, ETO_OPAQUE). A negative
// width or height fills the normalised rectangle. The DC's background colour is left set
// to `colour`.
void FillSolid(HDC dc, int x, int y, int width, int height, COLORREF colour);

// One-pixel lines: top and left in `topLeft`, right and bottom in `bottomRight`, each
// only when its side flag (kSide*) is set. The top-right and bottom-left corner pixels
// take the bottom-right colour.
void DrawFrameEdges(HDC dc,
                    int x,
                    int y,
                    int width,
                    int height,
                    COLORREF topLeft,
                    COLORREF bottomRight,
                    unsigned sides);
// The same on all four sides.
void DrawFrame3d(HDC dc,
                 int x,
                 int y,
                 int width,
                 int height,
                 COLORREF topLeft,
                 COLORREF bottomRight);

// DrawEdge in palette colours: `edge` takes the kEdge* (BDR_*/EDGE_*) bits, `sides` the
// kSide* (BF_*) bits. Raised: colour 22 / 21 outside, 20 / 16 inside; sunken: 16 / 20
// outside, 21 / 22 inside.
void DrawSkinEdge(HDC dc, int left, int top, int right, int bottom, unsigned edge, unsigned sides);
void DrawSkinEdgeAll(HDC dc, int left, int top, int right, int bottom, unsigned edge);

// An arrow of horizontal rows `width` wide at x, y, pointing down (height >= 0) or up
// (height < 0), in colour 18, or 17 when disabled.
void DrawTriangleRows(HDC dc, int x, int y, int width, int height, bool disabled);
// An arrow of vertical columns (4 wide, 7 tall) at x, y, pointing left (direction < 0) or
// right. The fifth argument is not used.
void DrawTriangleColumns(HDC dc, int x, int y, int direction, int unused, bool disabled);

// The face of an owner-drawn button on `rect`: brush 15 and a raised or sunken double
// frame; kFaceChecked, kFacePressed, kFaceFlat, kFaceDisabled (draw_rules.h).
void DrawButtonFace(HDC dc, const RECT& rect, unsigned flags);

// Paints the whole group box `window` on `dc` through an off-screen bitmap: the parent's
// button brush, an etched frame whose top runs through the caption's middle, the caption
// in colour 17. Controls lying on the box are clipped out of `dc` so that it does not
// paint over them. `flags` is 0.
void PaintGroupBox(HDC dc, HWND window, unsigned flags);

// A bevelled fill of `rect` in intensity steps of `colour` (HSI model): from top to bottom
// when `rows`, else from left to right; `pressed` (rows only) fades the first quarter up.
void ShadeFill(HDC dc, const RECT& rect, COLORREF colour, bool rows, bool pressed);

// ---- shared by the painters and the skinned window procedure ----------------------

// Off-screen drawing: a memory DC with a bitmap of width x height compatible with
// `target` selected into it; released by the destructor. Copy() puts the result on the
// target with BitBlt SRCCOPY.
class OffscreenDraw {
 public:
  OffscreenDraw(HDC target, int width, int height);
  ~OffscreenDraw();
  OffscreenDraw(const OffscreenDraw&) = delete;
  OffscreenDraw& operator=(const OffscreenDraw&) = delete;

  HDC dc() const { return memory_; }
  bool ok() const { return memory_ && bitmap_; }
  // Copies width x height from (sourceX, sourceY) of the bitmap to (x, y) of `target`.
  void Copy(HDC target, int x, int y, int width, int height, int sourceX, int sourceY) const;

 private:
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Selects an object into a DC for the length of a scope.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object)
      : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
  ~ScopedSelect() {
    if (previous_)
      SelectObject(dc_, previous_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A solid pen of `width` (0 or 1: one pixel) in `colour`, selected for a scope.
class ScopedPen {
 public:
  ScopedPen(HDC dc, COLORREF colour, int width = 1)
      : dc_(dc), pen_(CreatePen(PS_SOLID, width, colour)), previous_(SelectObject(dc, pen_)) {}
  ~ScopedPen() {
    SelectObject(dc_, previous_);
    DeleteObject(pen_);
  }
  ScopedPen(const ScopedPen&) = delete;
  ScopedPen& operator=(const ScopedPen&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ previous_;
};

// A line from (x1, y1) up to, not including, (x2, y2) with the selected pen.
void DrawLine(HDC dc, int x1, int y1, int x2, int y2);

// The font the window draws its text with (WM_GETFONT); null for the system font.
HFONT WindowFont(HWND window);

// The brush that the window's parent answers to `kind` (WM_CTLCOLORBTN, WM_CTLCOLORSTATIC
// or WM_CTLCOLORSCROLLBAR) for `dc`; brush 15 when there is no parent or no answer.
HBRUSH ParentBrush(HWND window, UINT kind, HDC dc);

// Colour 18 for an enabled window, 17 for a disabled one.
COLORREF StateTextColour(HWND window);

// Removes the window rectangles of the visible children of `window` (in its client
// coordinates) from the clipping region of `dc`.
void ExcludeVisibleChildren(HDC dc, HWND window);

// Takes the visual style off a control, so that it draws in the colours it is given: a
// themed progress bar, for one, ignores the background colour set for it.
void RemoveVisualStyle(HWND window);

// Whether the window's class name, read as the skin reads it (at most 18 characters,
// ASCII letters folded), is `name`.
bool SkinClassIs(HWND window, const char* name);

// Fills a SkinRect from a RECT and back.
inline SkinRect ToSkinRect(const RECT& r) {
  return SkinRect{int(r.left), int(r.top), int(r.right), int(r.bottom)};
}
inline RECT ToRect(const SkinRect& r) {
  return RECT{r.left, r.top, r.right, r.bottom};
}
