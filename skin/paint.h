// The client-area painters of the skinned controls, called by the skinned window
// procedure for WM_PAINT and WM_PRINTCLIENT once it has read the window's class, style,
// extended style and enabled state. Standard controls in skin/paint_standard.cpp, common
// controls in skin/paint_common.cpp; the group box is PaintGroupBox (skin/draw.h).
//
// Usage by the window procedure:
//   SkinPaint paint{window, message, wParam, lParam, previousProc, style, exStyle, enabled};
//   PaintCheckBox(paint);               // or any painter below; PaintStatic may decline
//   EndSkinPaint(paint);                // EndPaint when the painter began one
//   return 1;
// For the group box: PaintGroupBox(SkinTargetDc(paint), window, 0), then EndSkinPaint.
#pragma once

#include <windows.h>

// One paint message of one window, with what the window procedure has read about it.
struct SkinPaint {
  HWND window = nullptr;
  UINT message = 0;  // WM_PAINT or WM_PRINTCLIENT
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  WNDPROC previousProc = nullptr;  // the procedure the skin replaced; may be null
  DWORD style = 0;
  DWORD exStyle = 0;
  bool enabled = true;

  // Filled by SkinTargetDc.
  PAINTSTRUCT paintStruct = {};
  HDC targetDc = nullptr;
  bool began = false;
};

// The target DC: BeginPaint's for WM_PAINT (taken on the first call), the DC in wParam
// for WM_PRINTCLIENT.
HDC SkinTargetDc(SkinPaint& paint);
// EndPaint when SkinTargetDc began a paint; otherwise nothing.
void EndSkinPaint(SkinPaint& paint);

// Lets the window's previous procedure paint into `dc` (the same message with wParam =
// dc); nothing without a previous procedure.
void PreviousProcPaints(const SkinPaint& paint, HDC dc);

// The side of the system's check box glyph (a quarter of OBM_CHECKBOXES' width), measured
// once per process.
int SkinCheckBoxSize();

// The class procedures of "Static" and "SysListView32", read once per process: a control
// whose previous procedure differs from its class's has been subclassed by other code.
WNDPROC StaticClassProc();
WNDPROC ListViewClassProc();

// ---- standard controls ---------------------------------------------------------------

// "Button" without BS_PUSHLIKE of type 2, 3 or 6.
void PaintCheckBox(SkinPaint& paint);
// "Button" without BS_PUSHLIKE of type 4 or 9.
void PaintRadioButton(SkinPaint& paint);
// "Static". Returns false when the skin leaves the static to its own procedure: then the
// target DC has not been taken and the message is to be passed on unchanged.
bool PaintStatic(SkinPaint& paint);
// "ComboBox".
void PaintComboBox(SkinPaint& paint);
// "ScrollBar".
void PaintScrollBar(SkinPaint& paint);

// ---- common controls -----------------------------------------------------------------

void PaintHeader(SkinPaint& paint);      // "SysHeader32"
void PaintListView(SkinPaint& paint);    // "SysListView32"
void PaintTabControl(SkinPaint& paint);  // "SysTabControl32"
void PaintTrackbar(SkinPaint& paint);    // "msctls_trackbar32"
void PaintToolbar(SkinPaint& paint);     // "ToolbarWindow32"
void PaintStatusBar(SkinPaint& paint);   // "msctls_statusbar32"
