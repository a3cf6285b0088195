// Painters of the common controls: header, list view, tab control, trackbar, toolbar
// and status bar.
#include "skin/draw.h"
#include "skin/paint.h"

void PaintHeader(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}

void PaintListView(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}

void PaintTabControl(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}

void PaintTrackbar(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}

void PaintToolbar(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}

void PaintStatusBar(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}
