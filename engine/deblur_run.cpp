#include "engine/deblur_run.h"

uint8_t RunDeblur(SBxPicBuf&, const SBxPicBuf&) {
  return kDeblurRefused;
}
int DeblurProgressMaximum(int, int, const DeblurParams&) {
  return -1;
}
void SetEngineThreads(int) {}
int EngineThreads() {
  return 1;
}
uint64_t DeblurRunBytes(int, int, uint32_t, uint32_t) {
  return 0;
}
