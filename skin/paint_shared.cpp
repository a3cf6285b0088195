// What every skinned painter shares: the target DC of a paint message, the previous
// procedure's own painting, and the measures and class procedures read once per process.
#include <algorithm>

#include "skin/draw.h"
#include "skin/paint.h"

HDC SkinTargetDc(SkinPaint& paint) {
  if (paint.targetDc)
    return paint.targetDc;
  if (paint.message == WM_PAINT) {
    paint.targetDc = BeginPaint(paint.window, &paint.paintStruct);
    paint.began = true;
  } else {
    paint.targetDc = HDC(paint.wParam);
  }
  return paint.targetDc;
}

void EndSkinPaint(SkinPaint& paint) {
  if (paint.began)
    EndPaint(paint.window, &paint.paintStruct);
  paint.began = false;
  paint.targetDc = nullptr;
}

void PreviousProcPaints(const SkinPaint& paint, HDC dc) {
  if (paint.previousProc)
    CallWindowProcW(paint.previousProc, paint.window, paint.message, WPARAM(dc), paint.lParam);
}

int SkinCheckBoxSize() {
  static int size = 0;
  if (size == 0) {
    HBITMAP boxes = LoadBitmapW(nullptr, MAKEINTRESOURCEW(32759));  // OBM_CHECKBOXES
    BITMAP info = {};
    if (boxes && GetObjectW(boxes, sizeof(info), &info))
      size = info.bmWidth / 4;
    if (boxes)
      DeleteObject(boxes);
    // Without the system bitmap, the check glyphs' own size.
    if (size <= 0)
      size = 13;
  }
  return size;
}

namespace {

WNDPROC ReadClassProc(const WCHAR* name) {
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(nullptr, name, &info) ? info.lpfnWndProc : nullptr;
}

}  // namespace

WNDPROC StaticClassProc() {
  static WNDPROC proc = nullptr;
  if (!proc)
    proc = ReadClassProc(L"Static");
  return proc;
}

WNDPROC ListViewClassProc() {
  static WNDPROC proc = nullptr;
  if (!proc)
    proc = ReadClassProc(L"SysListView32");
  return proc;
}
