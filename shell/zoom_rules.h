// Zoom arithmetic of the image view: the typed percentage, zoom to fit, the wheel
// limits and the zoom list. Portable (no Win32 types): the native tests reach it.
#pragma once

#include <cstddef>

constexpr double kZoomStep = 1.2;
constexpr double kZoomStepDown = 0.8333333333333334;  // 1 / 1.2
constexpr double kWheelZoomMax = 8.0;
constexpr int kZoomListCount = 8;
constexpr int kZoomListDefault = 3;  // "100.0 %"

// The zoom of each entry of the zoom combo's list, and its text.
double ZoomListValue(int index);
const char* ZoomListText(int index);

// Reads a typed zoom percentage: at most the first 9 characters; NUL, space or "%"
// end it; "," and "." switch to the fraction (several are accepted); digits build
// the value; any other character makes the text invalid. Returns false for invalid
// text. Otherwise *percent is the value limited to 10..800 (an empty text gives 10).
bool ParseZoomText(const char16_t* text, double* percent);

// The combo's text for a zoom: "%.1f %" of zoom * 100 (1.2 gives "120.0 %").
void FormatZoomText(double zoom, char* out, size_t outSize);

// Zoom to fit: the fit area runs from x = 0 to the docker's left edge and from 2
// pixels below the toolbar's bottom to 20 pixels above the client's bottom.
struct FitResult {
  double zoom;
  double viewAnchorX, viewAnchorY;
  double imageAnchorX, imageAnchorY;
};
FitResult ComputeFit(int pictureWidth,
                     int pictureHeight,
                     int dockerLeft,
                     int toolbarBottom,
                     int clientBottom);

// The zoom after one wheel notch (positive delta zooms in), limited to at most 8
// and at least 100 / max(width, height).
double WheelZoom(double zoom, int wheelDelta, int pictureWidth, int pictureHeight);
