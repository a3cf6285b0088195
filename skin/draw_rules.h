// The skin's drawing decisions that need no device context: colour arithmetic in the
// HSI model, the intensity profile of shaded fills, and the geometry of frames, arrows,
// thumbs, glyphs and item layouts. No Win32 header here, so the native tests reach them;
// skin/draw.cpp and the painters turn the results into GDI calls.
//
// Rectangles are half-open (right and bottom exclusive), as in GDI. Divisions are integer
// divisions rounding toward zero, as C++ does them.
#pragma once

#include <cstdint>
#include <vector>

struct SkinRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const SkinRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// The system's edge and side flags, as their BDR_*, EDGE_* and BF_* values.
constexpr unsigned kEdgeRaisedOuter = 0x1;
constexpr unsigned kEdgeSunkenOuter = 0x2;
constexpr unsigned kEdgeRaisedInner = 0x4;
constexpr unsigned kEdgeSunkenInner = 0x8;
constexpr unsigned kEdgeRaised = 0x5;
constexpr unsigned kEdgeSunken = 0xA;
constexpr unsigned kEdgeEtched = 0x6;
constexpr unsigned kSideLeft = 0x1;
constexpr unsigned kSideTop = 0x2;
constexpr unsigned kSideRight = 0x4;
constexpr unsigned kSideBottom = 0x8;
constexpr unsigned kSidesAll = 0xF;

// Button face flags of DrawButtonFace.
constexpr unsigned kFaceChecked = 0x1;
constexpr unsigned kFacePressed = 0x2;
constexpr unsigned kFaceFlat = 0x4;
constexpr unsigned kFaceDisabled = 0x10;  // accepted; the face looks the same

// System colour indices the skin draws with (COLOR_* values).
constexpr int kColourWindow = 5;
constexpr int kColourWindowText = 8;
constexpr int kColourFace = 15;
constexpr int kColourShadow = 16;
constexpr int kColourGreyText = 17;
constexpr int kColourButtonText = 18;
constexpr int kColourHighlight = 20;
constexpr int kColourDarkShadow = 21;
constexpr int kColourLight = 22;

// ---- colours -----------------------------------------------------------------------

struct SkinHsi {
  uint8_t hue = 0;
  uint8_t saturation = 0;
  uint8_t intensity = 0;
};
struct SkinRgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// Hue, saturation and intensity as bytes; a grey has hue and saturation 0.
SkinHsi RgbToHsi(uint8_t red, uint8_t green, uint8_t blue);
// Back to red, green and blue; a channel that comes out beyond 0..255 reads 255.
SkinRgb HsiToRgb(uint8_t hue, uint8_t saturation, uint8_t intensity);

// The intensity of every row (or column) from `start` to `end` - 1 of a shaded fill of a
// colour of intensity `intensity`: a light quarter, a quarter fading down, a step to the
// colour's own intensity fading to a darker one, and a dark quarter. Pressed, the first
// quarter fades up from dark instead. Values lie in 0..255; 0 stands for black.
std::vector<int> ShadeProfile(int start, int end, int intensity, bool pressed);

// ---- frames ------------------------------------------------------------------------

// One line of a frame: the pixels of `rect`, drawn in the top-left colour or not.
struct FrameLine {
  SkinRect rect;
  bool topLeftColour = true;
};

// The one-pixel lines of a two-colour frame on x, y, w, h, in drawing order (top, left,
// right, bottom), for the sides set in `sides` (other bits ignored). The top-right and
// bottom-left corners belong to the bottom-right colour.
std::vector<FrameLine> FrameEdgeLines(int x, int y, int width, int height, unsigned sides);

// The palette colours of the two rings of an edge (outer ring on the rectangle, inner ring
// one pixel inside); -1 where a ring is not drawn. A raised bit wins over a sunken one.
struct EdgeColours {
  int outerTopLeft = -1;
  int outerBottomRight = -1;
  int innerTopLeft = -1;
  int innerBottomRight = -1;
};
EdgeColours SkinEdgeColours(unsigned edge);

// The frames of a button face, outermost first, as palette colour pairs.
struct FacePair {
  int topLeft;
  int bottomRight;
};
std::vector<FacePair> ButtonFaceFrames(unsigned flags);

// ---- arrows ------------------------------------------------------------------------

// The one-pixel-high rows of an arrow of width `width` at x, y: widest row first, pointing
// down for height >= 0 and up for height < 0.
std::vector<SkinRect> TriangleRows(int x, int y, int width, int height);
// The one-pixel-wide columns (7, 5, 3, 1 tall) of an arrow at x, y: pointing left for
// direction < 0, right otherwise.
std::vector<SkinRect> TriangleColumns(int x, int y, int direction);

// ---- check boxes and radio buttons --------------------------------------------------

// The resource name of the check glyph for check state `state` (0 unchecked, 2
// indeterminate, anything else checked) and enabled state.
const char* CheckGlyphName(int state, bool enabled);

struct CheckBoxLayout {
  SkinRect glyphBox;  // the glyph is centred in it
  SkinRect text;      // before the vertical centring of the caption
  bool rightAligned = false;
};
// The glyph box and caption rectangle of a check box of w x h with glyph side `boxSize`;
// `leftText` puts the glyph at the right edge and the caption before it; `gap` is the
// width of the letter "t" in the control's font.
CheckBoxLayout CheckBoxGeometry(int width, int height, int boxSize, bool leftText, int gap);
// The top-left corner at which a glyph of gw x gh is centred in `box`.
void CentreGlyph(const SkinRect& box, int glyphWidth, int glyphHeight, int* x, int* y);

// The same for a radio button (the caption's top follows the glyph unless multiline).
CheckBoxLayout RadioGeometry(int width, int height, int boxSize, int gap, bool multiline);

// ---- statics -----------------------------------------------------------------------

// Whether the skin paints a static control itself (otherwise its own procedure does).
// `subclassedByOthers`: its previous procedure is not the class's own.
bool StaticIsSkinPainted(unsigned style,
                         unsigned exStyle,
                         bool hasCaption,
                         bool enabled,
                         bool subclassedByOthers);
// DrawTextW flags of a static's caption, from its style.
unsigned StaticTextFlags(unsigned style);

// ---- combo boxes and scroll bars ----------------------------------------------------

// The drop-down button of a combo box of w x h; `thumbWidth` is SM_CXHTHUMB.
SkinRect ComboButtonRect(int width, int height, int thumbWidth);

// The span of a scroll bar's thumb along the bar while it is dragged. `systemNear`/`systemFar` are
// the system's thumb span, `start`/`end` the track between the arrow boxes, `length` the bar's
// length and `arrow` an arrow box's length; the cursor position is along the bar.
struct ScrollDrag {
  int length = 0;
  int arrow = 0;
  int start = 0;
  int end = 0;
  int minimum = 0;
  int maximum = 0;
  unsigned page = 0;
  int trackPos = 0;
  int systemNear = 0;
  int systemFar = 0;
  int cursor = 0;
};
void DraggedThumbSpan(const ScrollDrag& drag, int* thumbNear, int* thumbFar);

// The diagonal lines of a size grip of w x h: from (x1, y1) to (x2, y2) in the highlight
// colour or the shadow colour. `topLeft` for a grip in the top-left corner.
struct GripLine {
  int x1, y1, x2, y2;
  bool highlight;
};
std::vector<GripLine> SizeGripLines(int width, int height, bool topLeft);

// ---- common controls ---------------------------------------------------------------

// The row height of a report list's grid lines: the height of the font's text plus 1,
// raised to an image list's icon height + 1 (the lists in the order state, normal,
// small; 0 where a list is missing); at least 16 for owner-drawn fixed rows.
int ListRowHeight(int textHeight, const int iconHeights[3], bool ownerDrawFixed);

// DrawTextW flags of a header item's caption from its format bits.
unsigned HeaderTextFlags(unsigned format);

// The edges of a tab control: each with its rectangle, edge kind and sides, in drawing
// order; `fillUnderSelected` is the strip under the selected tab filled with the face
// colour (empty when none). `body` is the body's rectangle without buttons.
struct TabEdge {
  SkinRect rect;
  unsigned edge;
  unsigned sides;
};
struct TabLayout {
  std::vector<TabEdge> edges;
  SkinRect fillUnderSelected;
};
TabLayout TabGeometry(const std::vector<SkinRect>& items,
                      int selected,
                      bool buttons,
                      int width,
                      int height);

// The pointer tip of a horizontal trackbar's thumb: the rectangle filled with the face
// colour and four lines (palette colour, from, to).
struct ColourLine {
  int colour;
  int x1, y1, x2, y2;
};
struct ThumbPointer {
  SkinRect fill;
  ColourLine lines[4];
};
ThumbPointer TrackbarPointer(const SkinRect& thumb, bool pointsUp);

// Where a toolbar button's text (tw wide) and image (cx x cy) start in its rectangle: the
// pair is centred as one group, text first; pushed buttons sit one pixel right and down.
void ToolbarContentOrigin(const SkinRect& button,
                          int imageWidth,
                          int imageHeight,
                          int textWidth,
                          bool pushed,
                          int* x,
                          int* y);
