/*
 * Swaps window procedures through counted registry entries: attach consults the registry before
 * subclassing, so a nested use cannot record SkinWindowProc as the procedure to restore, and each
 * attach needs one matching detach.
 */
#include "skin/registry.h"

#include "skin/window_proc.h"

SkinRegistry skinRegistry;

void AttachSkin(HWND window) {
  const uintptr_t key = uintptr_t(window);
  if (!RegistryCountUse(skinRegistry, key))
    return;
  const LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(SkinWindowProc));
  RegistryRecord(skinRegistry, key, uintptr_t(previous));
}

void DetachSkin(HWND window) {
  uintptr_t restore = 0;
  if (RegistryEndUse(skinRegistry, uintptr_t(window), &restore))
    SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(restore));
}

WNDPROC LookupPreviousProc(HWND window) {
  return reinterpret_cast<WNDPROC>(RegistryPreviousProc(skinRegistry, uintptr_t(window)));
}
