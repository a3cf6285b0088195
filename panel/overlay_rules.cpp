// Placeholder until the deblur panel lands.
#include "panel/overlay_rules.h"

void DrawPathOverlay(SBxPicBuf&, const ScreenPoints&) {}
void DrawPreviewFrame(SBxPicBuf&, int, int, int, int) {}
