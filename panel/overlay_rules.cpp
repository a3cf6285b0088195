#include "panel/overlay_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Colour {
  uint8_t blue, green, red;
};
constexpr Colour kCurveColour{100, 250, 100};
constexpr Colour kMarkerColour{100, 100, 250};
constexpr Colour kSelectedMarkerColour{100, 250, 250};
constexpr int kMarkerHalf = 4;  // 9 x 9 square
constexpr int kMarkerRing = 2;  // painted ring width; the inner 5 x 5 keeps the picture

bool Inside(const SBxPicBuf& surface, int x, int y) {
  return x >= 0 && y >= 0 && x < surface.width && y < surface.height;
}

uint8_t* PixelAt(SBxPicBuf& surface, int x, int y) {
  return surface.data + size_t(y) * surface.stride + size_t(x) * 3;
}

void SetPixel(SBxPicBuf& surface, int x, int y, Colour colour) {
  if (!Inside(surface, x, y))
    return;
  uint8_t* p = PixelAt(surface, x, y);
  p[0] = colour.blue;
  p[1] = colour.green;
  p[2] = colour.red;
}

void InvertPixel(SBxPicBuf& surface, int x, int y) {
  if (!Inside(surface, x, y))
    return;
  uint8_t* p = PixelAt(surface, x, y);
  p[0] = uint8_t(~p[0]);
  p[1] = uint8_t(~p[1]);
  p[2] = uint8_t(~p[2]);
}

// One uniform Catmull-Rom segment between p1 and p2, with p0 and p3 its outer
// control points; the same coefficients and bisection as the motion PSF's raster.
struct Segment {
  double cx[4], cy[4];

  Segment(const ScreenPoint& p0,
          const ScreenPoint& p1,
          const ScreenPoint& p2,
          const ScreenPoint& p3) {
    Coefficients(cx, p0.x, p1.x, p2.x, p3.x);
    Coefficients(cy, p0.y, p1.y, p2.y, p3.y);
  }

  static void Coefficients(double* c, double v0, double v1, double v2, double v3) {
    c[0] = v1;
    c[1] = (v2 - v0) / 2;
    c[2] = (2 * v0 - 5 * v1 + 4 * v2 - v3) / 2;
    c[3] = (3 * v1 - v0 - 3 * v2 + v3) / 2;
  }

  void PixelAtT(double t, int* x, int* y) const {
    double fx = ((cx[3] * t + cx[2]) * t + cx[1]) * t + cx[0];
    double fy = ((cy[3] * t + cy[2]) * t + cy[1]) * t + cy[0];
    *x = int(std::floor(fx + 0.5));
    *y = int(std::floor(fy + 0.5));
  }
};

// Bisection of [a, b] until neighbouring pixels meet. Iterative over the right half
// and recursive over the left half, as the curve is 8-connected at the end. The depth
// is bounded because the interval halves each time; a limit keeps a degenerate
// (huge) segment from running away.
void DrawSegment(SBxPicBuf& surface,
                 const Segment& segment,
                 double a,
                 double b,
                 bool first,
                 int depth) {
  for (;;) {
    int ax, ay, bx, by;
    segment.PixelAtT(a, &ax, &ay);
    segment.PixelAtT(b, &bx, &by);
    if (first) {
      SetPixel(surface, ax, ay, kCurveColour);
      SetPixel(surface, bx, by, kCurveColour);
    }
    if (std::abs(ax - bx) <= 1 && std::abs(ay - by) <= 1)
      return;
    if (depth > 40)
      return;
    double m = (a + b) / 2;
    int mx, my;
    segment.PixelAtT(m, &mx, &my);
    SetPixel(surface, mx, my, kCurveColour);
    DrawSegment(surface, segment, a, m, false, depth + 1);
    a = m;
    first = false;
    ++depth;
  }
}

void DrawMarker(SBxPicBuf& surface, const ScreenPoint& point) {
  Colour colour = point.selected ? kSelectedMarkerColour : kMarkerColour;
  for (int dy = -kMarkerHalf; dy <= kMarkerHalf; ++dy) {
    for (int dx = -kMarkerHalf; dx <= kMarkerHalf; ++dx) {
      if (std::max(std::abs(dx), std::abs(dy)) <= kMarkerHalf - kMarkerRing)
        continue;
      SetPixel(surface, point.x + dx, point.y + dy, colour);
    }
  }
}

}  // namespace

void DrawPathOverlay(SBxPicBuf& surface, const ScreenPoints& points) {
  if (!surface.data || surface.comp != 3 || surface.bpc != 8 || points.count == 0)
    return;
  const ScreenPoint* p = points.items;
  int last = int(points.count) - 1;
  for (int j = 0; j < last; ++j) {
    Segment segment(p[std::max(j - 1, 0)], p[j], p[j + 1], p[std::min(j + 2, last)]);
    DrawSegment(surface, segment, 0, 1, true, 0);
  }
  for (uint32_t i = 0; i < points.count; ++i)
    DrawMarker(surface, p[i]);
}

void DrawPreviewFrame(SBxPicBuf& surface, int x0, int y0, int x1, int y1) {
  if (!surface.data || surface.comp != 3 || surface.bpc != 8)
    return;
  // Rows and columns of the two-pixel frame; a line listed twice (a frame only two
  // or three pixels across) is inverted once, so it does not vanish.
  const int rows[4] = {y0, y0 + 1, y1 - 1, y1};
  const int columns[4] = {x0, x0 + 1, x1 - 1, x1};
  for (int i = 0; i < 4; ++i) {
    if (std::find(rows, rows + i, rows[i]) != rows + i)
      continue;
    int y = rows[i];
    if (y < 0 || y >= surface.height)
      continue;
    for (int x = std::max(x0 + 2, 0); x <= std::min(x1 - 2, surface.width - 1); ++x)
      InvertPixel(surface, x, y);
  }
  for (int i = 0; i < 4; ++i) {
    if (std::find(columns, columns + i, columns[i]) != columns + i)
      continue;
    int x = columns[i];
    if (x < 0 || x >= surface.width)
      continue;
    for (int y = std::max(y0, 0); y <= std::min(y1, surface.height - 1); ++y)
      InvertPixel(surface, x, y);
  }
}
