// Placeholder skin: records the scheme, installs no hooks and overrides no colour.
#include "skin/skin.h"

int skinScheme = 0;

void SelectSkinScheme(int scheme) {
  skinScheme = scheme;
}

void InstallSkinHooks() {
  // CallWndProcRetHook, CallWndProcHook, GetMessageHook and MsgFilterHook go here.
}

void ShutdownSkin() {}

COLORREF SkinColor(int) {
  return COLORREF(-1);
}

HBRUSH SkinBrush(int) {
  return nullptr;
}

COLORREF SkinColorOrSystem(int index) {
  const COLORREF colour = SkinColor(index);
  return colour == COLORREF(-1) ? GetSysColor(index) : colour;
}

HBRUSH SkinBrushOrSystem(int index) {
  HBRUSH brush = SkinBrush(index);
  return brush ? brush : GetSysColorBrush(index);
}
