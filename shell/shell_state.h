// The window-global state of the shell: the main window and its controls, the
// document pictures, the pan state and the view transform. One process-wide
// record, touched only by the interface thread (the deblur worker borrows
// workingCopy and resultPicture for one run). Front-end header (Win32).
#pragma once

#include <windows.h>

#include <cstdint>

#include "picture/picbuf.h"

struct ShellState {
  HINSTANCE instance;
  HWND mainWindow;
  HWND statusBar;
  HWND toolBar;
  HWND zoomCombo;
  WNDPROC zoomComboProc;  // previous procedure of the subclassed zoom combo

  SBxPicBuf openedPicture;  // the opened image as read
  SBxPicBuf resultPicture;  // what the view shows: the opened image, or the deblurred result
  SBxPicBuf alphaPlane;     // one-component transparency of the opened image; empty when none
  SBxPicBuf workingCopy;    // copy of openedPicture taken when a run starts (the worker's input)

  uint8_t resultUnsaved;    // 1 from a completed run until saved or dropped
  WCHAR currentFile[1024];  // full path (Windows form) of the opened image
  uint8_t dropsRefused;     // 1 while the deblur panel is open
  uint8_t busyWriting;      // 1 while Save As writes the file (MainWindow disabled)
  HANDLE workerThread;      // the deblur worker of the last run, until the next or exit

  // Pan drag state, client coordinates of mainWindow.
  uint8_t isPanning;
  int lastDragX, lastDragY;
  int mouseX, mouseY;

  // ViewTransform: picture point p is shown at viewAnchor + (p - imageAnchor) * viewZoom.
  double viewZoom;
  double viewAnchorX, viewAnchorY;
  double imageAnchorX, imageAnchorY;
};

extern ShellState shellState;

// Whether a picture is open (openedPicture holds samples).
inline bool HasPicture() {
  const SBxPicBuf& p = shellState.openedPicture;
  return p.data && p.width > 0 && p.height > 0;
}

// The pointer state of the deblur panel that MainWindow needs to decide whether a
// mouse move or left click over the view goes to the panel instead of panning.
// The panel keeps these up to date while it is open (they belong to its
// PanelState; MainWindow resets dragMode and regionHover at creation).
struct PanelPointerState {
  int dragMode = 0;          // 0 none, 1 dragging the preview region, 2 dragging a path point
  int hoverIndex = -1;       // path point under the cursor, -1 for none
  bool regionHover = false;  // the cursor is over the preview region
  // The right press that opened the point menu: it reaches MainWindow after the menu
  // has closed and must not start the before/after comparison.
  bool pointMenuPress = false;
};
extern PanelPointerState panelPointer;

// Enables or disables the toolbar commands that wait while the deblur panel is
// open: CMD_OPEN, CMD_SAVE_AS, CMD_OUT_OF_FOCUS, CMD_MOTION and CMD_MENU. The panel
// disables them when it opens and enables them again when it closes.
void EnablePanelLockedCommands(bool enable);
