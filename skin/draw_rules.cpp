// The skin's drawing decisions without a device context (see draw_rules.h).
#include "skin/draw_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int Clamp255(int v) {
  return std::min(255, std::max(0, v));
}

// A channel fraction times 3 x intensity; what falls outside 0..255 reads 255.
uint8_t HsiChannel(double fraction, double k) {
  // The cast drops the fraction toward zero, so a product a hair below 0, left by rounding in 1 -
  // r - b, becomes 0 and not 255. Hue 0, saturation 255 and intensity 200 give a red product of
  // about 600, which reads 255.
  const int v = int(fraction * k);
  return uint8_t(v < 0 || v > 255 ? 255 : v);
}

}  // namespace

SkinHsi RgbToHsi(uint8_t red, uint8_t green, uint8_t blue) {
  // Greys leave here because equal channels make both the numerator and the denominator of the
  // cosine 0. Past this line the denominator is positive.
  if (red == green && green == blue)
    return SkinHsi{0, 0, red};
  const double r = red, g = green, b = blue;
  const double m = std::min(r, std::min(g, b));
  const double sum = r + g + b;
  // The share of the colour that isn't grey: 200, 100, 60 has minimum 60 and sum 360, so s is 1 -
  // 180/360 = 0.5, stored as 128.
  const double s = sum == 0 ? 0 : 1 - 3 * m / sum;
  const double numerator = ((r - g) + (r - b)) / 2;
  const double denominator = std::sqrt((r - g) * (r - g) + (r - b) * (g - b));
  // Rounding can push the cosine a hair beyond +-1, where acos has no value.
  const double cosine = std::max(-1.0, std::min(1.0, numerator / denominator));
  // Dividing by a full turn in radians makes theta a fraction of the circle. acos reaches only
  // half of it, so colours with more blue than green are mirrored into the other half: pure green
  // gives 1/3 and byte 85, pure blue 1 - 1/3 and byte 170.
  double theta = std::acos(cosine) / 6.2831853071796;
  if (g < b)
    theta = 1 - theta;
  SkinHsi hsi;
  hsi.intensity = uint8_t(Clamp255(int(sum / 3 + 0.5)));
  hsi.saturation = uint8_t(Clamp255(int(s * 255 + 0.5)));
  hsi.hue = uint8_t(Clamp255(int(theta * 255 + 0.5)));
  return hsi;
}

SkinRgb HsiToRgb(uint8_t hue, uint8_t saturation, uint8_t intensity) {
  if (saturation == 0)
    return SkinRgb{intensity, intensity, intensity};
  // Byte 255 stands for the full turn, so hues 0 and 255 give nearly the same colour.
  const double h = hue * 2 * 3.1415926535898 / 255;
  const double s = saturation / 255.0;
  const double k = 3.0 * intensity;
  const double third = 2.0943951023932, twoThirds = 4.1887902047864, sixth = 1.0471975511966;
  // The share of the sector's leading channel, for x from 0 to a third of a turn. Over that span
  // cos(sixth - x) doesn't fall below about 0.5, so the division holds.
  auto f = [s, sixth](double x) { return (1 + s * std::cos(x) / std::cos(sixth - x)) / 3; };
  double r, g, b;
  // Each third of the circle has one weakest channel, with share (1 - s) / 3, and one computed by
  // f. The last takes what remains, so the shares add up to 1 and, before conversion to bytes, the
  // channels average `intensity`.
  if (h <= third) {
    b = (1 - s) / 3;
    r = f(h);
    g = 1 - r - b;
  } else if (h <= twoThirds) {
    r = (1 - s) / 3;
    g = f(h - third);
    b = 1 - r - g;
  } else {
    g = (1 - s) / 3;
    b = f(h - twoThirds);
    r = 1 - g - b;
  }
  return SkinRgb{HsiChannel(r, k), HsiChannel(g, k), HsiChannel(b, k)};
}

// Worked case: 0 to 16 at intensity 100 gives mid 8, l 8, hi 108, lo 96, q1 4 and q3 12. The tones
// are 108 four times, then 108 to 105, then 100 to 97, then 96 four times. Pressed, the first four
// are 96, 99, 102, 105.
std::vector<int> ShadeProfile(int start, int end, int intensity, bool pressed) {
  std::vector<int> tones;
  if (end <= start)
    return tones;
  // `mid` is a coordinate, not a half length: the step size follows the position.
  const int mid = (start + end) / 2;
  const int l = std::min(mid, 14);
  const int hi = Clamp255(intensity + l);
  const int up = Clamp255(intensity + l / 2);
  const int lo = Clamp255(intensity - l / 2);
  const int q1 = (3 * start + end) / 4;
  const int q3 = (start + 3 * end) / 4;
  tones.reserve(size_t(end - start));
  for (int p = start; p < end; ++p) {
    // Each division is reached only when p lies inside its quarter, so that quarter is not empty
    // and the divisor is not 0, even for a strip one or two pixels long.
    int tone;
    if (p < q1)
      tone = pressed ? lo + (p - start) * (hi - lo) / (q1 - start) : hi;
    else if (p < mid)
      tone = hi + ((p - q1) * (up - hi)) / (mid - q1);
    else if (p < q3)
      tone = intensity + ((p - mid) * (lo - intensity)) / (q3 - mid);
    else
      tone = lo;
    tones.push_back(tone);
  }
  return tones;
}

std::vector<FrameLine> FrameEdgeLines(int x, int y, int width, int height, unsigned sides) {
  std::vector<FrameLine> lines;
  const int right = x + width, bottom = y + height;
  auto add = [&lines](int l, int t, int r, int b, bool topLeft) {
    // Normalised as the system normalises an opaque rectangle.
    lines.push_back(FrameLine{
        SkinRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}, topLeft});
  };
  // The top and left lines stop one pixel early to leave the shared corners to the other colour.
  // At 0, 0 and 10 x 6 they are 0,0,9,1 and 0,0,1,5.
  if (sides & kSideTop)
    add(x, y, x + width - 1, y + 1, true);
  if (sides & kSideLeft)
    add(x, y, x + 1, y + height - 1, true);
  // These two are given from the outer edge inwards, and `add` swaps the coordinates: at 0, 0 and
  // 10 x 6 the right line becomes 9,0,10,6 and the bottom one 0,5,10,6.
  if (sides & kSideRight)
    add(right, y, right - 1, y + height, false);
  if (sides & kSideBottom)
    add(x, bottom, x + width, bottom - 1, false);
  return lines;
}

// The outer and inner bits are decided separately, so mixed edges work: kEdgeEtched (0x6) gets a
// sunken outer ring, shadow over highlight, and a raised inner one, highlight over shadow.
EdgeColours SkinEdgeColours(unsigned edge) {
  EdgeColours c;
  if (edge & kEdgeRaisedOuter) {
    c.outerTopLeft = kColourLight;
    c.outerBottomRight = kColourDarkShadow;
  } else if (edge & kEdgeSunkenOuter) {
    c.outerTopLeft = kColourShadow;
    c.outerBottomRight = kColourHighlight;
  }
  if (edge & kEdgeRaisedInner) {
    c.innerTopLeft = kColourHighlight;
    c.innerBottomRight = kColourShadow;
  } else if (edge & kEdgeSunkenInner) {
    c.innerTopLeft = kColourDarkShadow;
    c.innerBottomRight = kColourLight;
  }
  return c;
}

std::vector<FacePair> ButtonFaceFrames(unsigned flags) {
  const bool pressed = flags & kFacePressed;
  // The order of the tests sets the precedence. Checked counts only while not pressed and then
  // hides the flat flag; a checked button being pressed looks like any pressed one.
  if ((flags & kFaceChecked) && !pressed)
    return {{kColourDarkShadow, kColourLight}};
  if (flags & kFaceFlat) {
    if (pressed)
      return {{kColourShadow, kColourHighlight}};
    return {{kColourHighlight, kColourShadow}};
  }
  if (pressed)
    return {{kColourShadow, kColourHighlight}, {kColourDarkShadow, kColourLight}};
  return {{kColourLight, kColourDarkShadow}, {kColourHighlight, kColourShadow}};
}

std::vector<SkinRect> TriangleRows(int x, int y, int width, int height) {
  std::vector<SkinRect> rows;
  // Centres the arrow in the height; the sign of the height matters only for the step below. Width
  // 7 and height 10 move y by (10 - 3) / 2 = 3, giving rows at y + 3 to y + 6, or y + 3 up to y
  // for height -10.
  y += (std::abs(height) - width / 2) / 2;
  // Starting from an odd width makes the last row a single pixel: 7 and 8 both give 7, 5, 3, 1.
  // Width 0 starts at -1 and gives no rows.
  for (int n = (width % 2) ? width : width - 1; n > 0; n -= 2) {
    rows.push_back(SkinRect{x, y, x + n, y + 1});
    y += height >= 0 ? 1 : -1;
    x += 1;
  }
  return rows;
}

std::vector<SkinRect> TriangleColumns(int x, int y, int direction) {
  std::vector<SkinRect> columns;
  // The magnitude of `direction` is the breadth to centre in, its sign the way to point: -9 starts
  // at x + 3 and puts the four columns at x + 3 down to x.
  x += (std::abs(direction) - 3) / 2;
  for (int n = 7; n > 0; n -= 2) {
    columns.push_back(SkinRect{x, y, x + 1, y + n});
    y += 1;
    x += direction < 0 ? -1 : 1;
  }
  return columns;
}

// The results are string literals, valid for the whole run and not to be freed.
const char* CheckGlyphName(int state, bool enabled) {
  if (state == 0)
    return enabled ? "CHECKD_DESON" : "CHECKD_DESOFF";
  if (state == 2)
    return enabled ? "CHECKD_SEMION" : "CHECKD_SEMIOFF";
  return enabled ? "CHECKD_SELON" : "CHECKD_SELOFF";
}

// With 100 x 20, box 13 and gap 4 the glyph box is 0,3,13,16 and the text starts at 18. With
// `leftText` the box is 87,3,100,16, the text ends at 87 and `gap` is not used.
CheckBoxLayout CheckBoxGeometry(int width, int height, int boxSize, bool leftText, int gap) {
  CheckBoxLayout layout;
  SkinRect b{0, 0, boxSize, height};
  if (leftText) {
    b.left += width - boxSize;
    b.right += width - boxSize;
  }
  b.bottom = std::min(boxSize, height);
  // b.top is still 0 here, so b.bottom is the box's height. A control lower than boxSize shrinks
  // the box instead of giving a negative shift.
  const int down = (height - b.bottom) / 2;
  b.top += down;
  b.bottom += down;
  layout.glyphBox = b;
  if (leftText) {
    layout.text = SkinRect{0, 0, b.left, height};
    layout.rightAligned = true;
  } else {
    layout.text = SkinRect{b.right + gap + 1, 0, width, height};
  }
  return layout;
}

void CentreGlyph(const SkinRect& box, int glyphWidth, int glyphHeight, int* x, int* y) {
  *x = (box.left + box.right) / 2 - glyphWidth / 2;
  *y = (box.top + box.bottom) / 2 - glyphHeight / 2;
}

CheckBoxLayout RadioGeometry(int width, int height, int boxSize, int gap, bool multiline) {
  CheckBoxLayout layout;
  SkinRect b{0, 0, boxSize, std::min(boxSize, height)};
  // The extra 1 lifts the circle a pixel above a check box's place when the spare height is even:
  // box 13 in height 21 moves down 3, not 4. With no spare height, -1 / 2 rounds to 0.
  const int down = (height - b.bottom - 1) / 2;
  b.top += down;
  b.bottom += down;
  layout.glyphBox = b;
  layout.text = SkinRect{b.right + gap + 1, multiline ? 0 : b.top, width, height};
  return layout;
}

bool StaticIsSkinPainted(unsigned style,
                         unsigned exStyle,
                         bool hasCaption,
                         bool enabled,
                         bool subclassedByOthers) {
  const bool sunken = style & 0x1000;         // SS_SUNKEN
  const bool staticEdge = exStyle & 0x20000;  // WS_EX_STATICEDGE
  const bool clientEdge = exStyle & 0x200;    // WS_EX_CLIENTEDGE
  // Both edges together go to the control's own procedure, unless a caption has to be drawn
  // disabled. This test and the next one override every reason to paint below.
  if (staticEdge && sunken && (!hasCaption || enabled))
    return false;
  if (subclassedByOthers)
    return false;
  // The low five bits hold one type number, not separate flags, so the type is compared as a
  // whole.
  const unsigned type = style & 0x1F;
  const bool frameType = type == 0x12 || type == 8 || type == 5 || type == 0x10 || type == 0x11;
  return (hasCaption && !enabled) || sunken || frameType || staticEdge || clientEdge;
}

unsigned StaticTextFlags(unsigned style) {
  const unsigned type = style & 0x1F;
  unsigned flags = type == 1 ? 0x11 : type == 2 ? 0x12 : 0x10;
  // Either bit adds the word ellipsis, and the two bits then cross over: style 0x4000 sets flag
  // 0x8000 and style 0x8000 sets flag 0x4000. DrawTextW centres vertically only together with
  // DT_SINGLELINE, hence the pair further down.
  if (style & 0xC000)
    flags |= 0x40000;  // DT_WORD_ELLIPSIS
  if (style & 0x4000)
    flags |= 0x8000;  // DT_END_ELLIPSIS
  if (style & 0x8000)
    flags |= 0x4000;  // DT_PATH_ELLIPSIS
  if (style & 0x200)
    flags |= 0x24;  // DT_SINGLELINE | DT_VCENTER
  return flags;
}

// The button is thumbWidth + 1 wide, inside a two-pixel border: width 100 and thumb 17 give 80 to
// 98.
SkinRect ComboButtonRect(int width, int height, int thumbWidth) {
  return SkinRect{width - thumbWidth - 3, 2, width - 2, height - 2};
}

// The outputs take the system's span first, so each early return leaves them valid. A range of 0
// returns before it would be a divisor.
void DraggedThumbSpan(const ScrollDrag& d, int* thumbNear, int* thumbFar) {
  *thumbNear = d.systemNear;
  *thumbFar = d.systemFar;
  if (d.maximum == d.minimum)
    return;
  // Converting before subtracting keeps a range wider than an int from overflowing.
  const double range = double(d.maximum) - d.minimum;
  double scale = (d.length - 2 * d.arrow) / range;
  int len = int(std::ceil(d.page * scale));
  const int minimum = d.page == 0 ? d.arrow : 10;
  if (len < minimum) {
    len = minimum;
    // With a raised minimum the thumb has less room to travel, so the scale is taken again. Length
    // 200, arrow 17, range 0 to 1000 and page 20 give 4 pixels, raised to 10, and scale 156/1000;
    // trackPos 505 with start 17 then gives 95 to 105.
    scale = (d.length - 2 * d.arrow - minimum) / range;
  }
  int n = d.start + int((double(d.trackPos) - d.minimum) * scale);
  int f = n + len;
  // Reached only with page 0 and an arrow shorter than 10, since other lengths are at least 10
  // already.
  if (f - n < 10) {
    const int grow = (10 - (f - n)) / 2;
    n -= grow;
    f += grow;
  }
  // Both corrections shift the thumb without changing its length. The near end comes last, so it
  // wins when the track is shorter than the thumb.
  if (f > d.end) {
    n -= f - d.end;
    f = d.end;
  }
  if (n < d.start) {
    f += d.start - n;
    n = d.start;
  }
  // The cursor left the thumb: the system's position holds after all.
  if (d.cursor < n || d.cursor >= f)
    return;
  *thumbNear = n;
  *thumbFar = f;
}

std::vector<GripLine> SizeGripLines(int width, int height, bool topLeft) {
  std::vector<GripLine> lines;
  int phase = 0;  // highlight, shadow, shadow, none
  auto add = [&lines, &phase](int x1, int y1, int x2, int y2) {
    // Every fourth line is left out but still advances the phase, which keeps the gaps even. Width
    // 16 in the bottom-right form runs i from 4 to 15 and skips 7, 11 and 15.
    if (phase != 3)
      lines.push_back(GripLine{x1, y1, x2, y2, phase == 0});
    phase = (phase + 1) % 4;
  };
  if (!topLeft) {
    for (int i = width / 4; i < width; ++i)
      add(i, height, width, i);
  } else {
    for (int i = 1; i < 3 * width / 4; ++i)
      add(i, 0, 0, i);
  }
  return lines;
}

// The tallest entry decides, whatever its place: text 13 with icons 0, 16, 0 gives 14, then 17.
int ListRowHeight(int textHeight, const int iconHeights[3], bool ownerDrawFixed) {
  int row = textHeight + 1;
  for (int i = 0; i < 3; ++i) {
    if (iconHeights[i] > 0 && row <= iconHeights[i])
      row = iconHeights[i] + 1;
  }
  if (ownerDrawFixed && row < 16)
    row = 16;
  return row;
}

unsigned HeaderTextFlags(unsigned format) {
  unsigned flags = 0x8028;  // DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER
  if (format & 0x1000)      // HDF_BITMAP_ON_RIGHT: left-aligned
    return flags;
  // Centring is tested first and wins if both alignment bits are set.
  if (format & 0x2)  // HDF_CENTER
    flags |= 0x1;
  else if (format & 0x1)  // HDF_RIGHT
    flags |= 0x2;
  return flags;
}

// Drawing order matters: unselected tabs first, then the body over their two extra rows, then the
// selected tab over both. A `selected` outside the list, such as -1, adds no edge and leaves the
// fill empty.
TabLayout TabGeometry(const std::vector<SkinRect>& items,
                      int selected,
                      bool buttons,
                      int width,
                      int height) {
  TabLayout layout;
  const unsigned sides = buttons ? kSidesAll : (kSideLeft | kSideTop | kSideRight);
  for (size_t i = 0; i < items.size(); ++i) {
    if (int(i) == selected)
      continue;
    SkinRect r = items[i];
    if (!buttons)
      r.bottom += 2;
    layout.edges.push_back(TabEdge{r, kEdgeRaised, sides});
  }
  if (!buttons) {
    // Without items the body takes the whole control.
    const int top = items.empty() ? 0 : items.back().bottom;
    layout.edges.push_back(TabEdge{SkinRect{0, top, width, height}, kEdgeRaised, kSidesAll});
  }
  if (selected >= 0 && size_t(selected) < items.size()) {
    const SkinRect& r = items[size_t(selected)];
    if (!buttons) {
      // The selected tab grows over its neighbours: 10,2,60,20 becomes 8,0,62,23. Its open bottom
      // and the strip 10,20,60,22 cover the body's top edge, so tab and body join.
      layout.edges.push_back(
          TabEdge{SkinRect{r.left - 2, r.top - 2, r.right + 2, r.bottom + 3}, kEdgeRaised, sides});
      layout.fillUnderSelected = SkinRect{r.left, r.bottom, r.right, r.bottom + 2};
    } else {
      layout.edges.push_back(TabEdge{r, kEdgeSunken, kSidesAll});
    }
  }
  return layout;
}

ThumbPointer TrackbarPointer(const SkinRect& thumb, bool pointsUp) {
  ThumbPointer t;
  // Rounding up puts the tip on the middle column: a thumb 11 wide has half 6, and the outer lines
  // run 6 across and 6 down. Pointing up, the rectangle is one row taller because the lines start
  // at p.bottom - 1, which keeps the same slope.
  const int half = (thumb.Width() + 1) / 2;
  if (!pointsUp) {
    const SkinRect p{thumb.left, thumb.bottom - half, thumb.right, thumb.bottom};
    t.fill = p;
    t.lines[0] = {kColourLight, p.left, p.top, p.left + half, p.bottom};
    t.lines[1] = {kColourHighlight, p.left + 1, p.top, p.left + half, p.bottom - 1};
    t.lines[2] = {kColourShadow, p.right - 2, p.top, p.right - half - 1, p.bottom - 1};
    t.lines[3] = {kColourDarkShadow, p.right - 1, p.top, p.right - half - 1, p.bottom};
  } else {
    const SkinRect p{thumb.left, thumb.top, thumb.right, thumb.top + half + 1};
    t.fill = p;
    t.lines[0] = {kColourLight, p.left, p.bottom - 1, p.left + half, p.top};
    t.lines[1] = {kColourHighlight, p.left + 1, p.bottom - 1, p.left + half, p.top + 1};
    t.lines[2] = {kColourShadow, p.right - 2, p.bottom - 1, p.right - half - 1, p.top + 1};
    t.lines[3] = {kColourDarkShadow, p.right - 1, p.bottom - 1, p.right - half - 1, p.top};
  }
  return t;
}

// A group wider than the button gives a negative offset and starts left of it. The height uses the
// image alone.
void ToolbarContentOrigin(const SkinRect& button,
                          int imageWidth,
                          int imageHeight,
                          int textWidth,
                          bool pushed,
                          int* x,
                          int* y) {
  *x = button.left + (button.Width() - imageWidth - textWidth) / 2 + (pushed ? 1 : 0);
  *y = button.top + (button.Height() - imageHeight) / 2 + (pushed ? 1 : 0);
}
