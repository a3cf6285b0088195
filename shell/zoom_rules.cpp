/*
 * Converts zooms to and from text and works out the fit and the wheel steps. It keeps no state:
 * results depend on the arguments and constant tables alone. Zooms are factors, 1.0 being 100 %,
 * except that ParseZoomText yields a percentage which its caller divides by 100.
 */
#include "shell/zoom_rules.h"

#include <algorithm>
#include <cstdio>

namespace {

// Entry i here and entry i of the texts below describe the same zoom, so change both together.
const double kListZooms[kZoomListCount] = {0.1, 0.25, 0.5, 1, 1.5, 2, 4, 8};
const char* const kListTexts[kZoomListCount] = {"10.0 %",  "25.0 %",  "50.0 %",  "100.0 %",
                                                "150.0 %", "200.0 %", "400.0 %", "800.0 %"};
constexpr int kMaxTypedChars = 9;

}  // namespace

double ZoomListValue(int index) {
  if (index < 0 || index >= kZoomListCount)
    return 1.0;
  return kListZooms[index];
}

const char* ZoomListText(int index) {
  if (index < 0 || index >= kZoomListCount)
    return "";
  return kListTexts[index];
}

bool ParseZoomText(const char16_t* text, double* percent) {
  double value = 0;
  int fractionDigits = 0;
  bool inFraction = false;
  bool valid = true;
  for (int i = 0; i < kMaxTypedChars; ++i) {
    const char16_t c = text[i];
    if (c == u'\0' || c == u' ' || c == u'%')
      break;
    if (c == u',' || c == u'.') {
      inFraction = true;
    } else if (c >= u'0' && c <= u'9') {
      value = value * 10 + (c - u'0');
      if (inFraction)
        ++fractionDigits;
    } else {
      valid = false;
    }
  }
  if (!valid)
    return false;
  // Digits were gathered as one whole number, and the fraction is scaled back here: "12.5" gives
  // 125 with one fraction digit, hence 12.5.
  for (int i = 0; i < fractionDigits; ++i)
    value /= 10;
  if (value <= 10)
    value = 10;
  if (value >= 800)
    value = 800;
  *percent = value;
  return true;
}

void FormatZoomText(double zoom, char* out, size_t outSize) {
  std::snprintf(out, outSize, "%.1f %s", zoom * 100, "%");
}

FitResult ComputeFit(int pictureWidth,
                     int pictureHeight,
                     int dockerLeft,
                     int toolbarBottom,
                     int clientBottom) {
  // For a 1000 x 500 picture, docker at 800, toolbar bottom 38 and client bottom 660, the area
  // runs from 40 to 640. The view anchor is (400, 340) and the zoom min(400 / 500, 300 / 250) =
  // 0.8.
  FitResult fit;
  fit.imageAnchorX = pictureWidth / 2.0;
  fit.imageAnchorY = pictureHeight / 2.0;
  const double top = toolbarBottom + 2;
  const double bottom = clientBottom - 20;
  fit.viewAnchorX = dockerLeft / 2.0;
  const double halfHeight = (bottom - top) / 2.0;
  fit.viewAnchorY = top + halfHeight;
  fit.zoom = std::min(fit.viewAnchorX / fit.imageAnchorX, halfHeight / fit.imageAnchorY);
  // A window too small to hold any of the picture would give a zero or negative zoom,
  // which the view cannot map; keep a tiny positive one instead.
  if (!(fit.zoom > 0))
    fit.zoom = 1.0 / std::max({pictureWidth, pictureHeight, 1});
  return fit;
}

double WheelZoom(double zoom, int wheelDelta, int pictureWidth, int pictureHeight) {
  zoom *= wheelDelta > 0 ? kZoomStep : kZoomStepDown;
  // At this zoom the longer side measures 100 pixels: 4000 gives 0.025. This limit is applied last
  // and wins for tiny pictures.
  const double smallest = 100.0 / std::max({pictureWidth, pictureHeight, 1});
  if (zoom > kWheelZoomMax)
    zoom = kWheelZoomMax;
  if (zoom < smallest)
    zoom = smallest;
  return zoom;
}
