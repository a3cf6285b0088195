// Painters of the standard controls: check boxes, radio buttons, statics, combo boxes
// and scroll bars.
#include "skin/draw.h"
#include "skin/paint.h"

void PaintCheckBox(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}

void PaintRadioButton(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}

bool PaintStatic(SkinPaint&) {
  return false;
}

void PaintComboBox(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}

void PaintScrollBar(SkinPaint& paint) {
  PreviousProcPaints(paint, SkinTargetDc(paint));
}
