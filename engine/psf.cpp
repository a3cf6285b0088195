#include "engine/psf.h"

void MakeRadialKernel(double*, double) {}
void RasterisePath(SBxPicBuf&, const PathPoint*, uint32_t) {}
uint8_t BuildDefocusPsf(SBxPicBuf&, double) {
  return kDeblurRefused;
}
uint8_t BuildMotionPsf(SBxPicBuf&, const PathPoint*, uint32_t, double) {
  return kDeblurRefused;
}
uint8_t PsfFromPicture(SBxPicBuf&, const SBxPicBuf&) {
  return kDeblurRefused;
}
