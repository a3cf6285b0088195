// The deblur panel's own state and the functions its files share: the dialog
// (deblur_panel.cpp), job control (job_control.cpp) and motion path editing
// (motion_path.cpp). Front-end header (Win32); the shell includes panel.h only.
#pragma once

#include "panel/panel.h"

#include <cstdint>

#include "panel/job_rules.h"

// The panel's state, reset each time it opens. The pointer fields that MainWindow
// reads (dragMode, hoverIndex, regionHover) live in the shell's panelPointer.
struct PanelState {
  HWND window = nullptr;  // the panel dialog, null while closed
  PanelPictures pictures{nullptr, nullptr};
  uint32_t lastClickTick = 0;         // last accepted point insertion or point move
  POINT dragAnchor{0, 0};             // last cursor position of a region drag
  bool jobRunning = false;            // a run was started and has not reported back
  bool jobFinished = false;           // the run completed; the next OK closes the panel
  int lastSelections[3] = {5, 5, 5};  // power, noise, method last seen by the lists
  int shownLevel = kStartLevel;       // the level of detail shown and last previewed
  HMENU popupMenu = nullptr;          // the point menu while it is shown
  PreviewRegion region;               // the preview rectangle (the view points at region.rect)
};
extern PanelState panelState;

// Dialog procedure of dialog 152.
INT_PTR CALLBACK DeblurPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- deblur_panel.cpp ---
// Control `id` of the panel, and enabling and showing it.
HWND PanelItem(int id);
void EnablePanelItem(int id, bool enable);
void ShowPanelItem(int id, bool show);
// Sends a private message (no parameters) to MainWindow and waits for it.
void SendToMainWindow(UINT message);
// Gives the keyboard focus to the panel, unless one of its controls has it already.
void FocusPanel();
// Has the panel recompute its preview (MSG_REFRESH_PREVIEW, sent).
void RequestPreview();
// The current level of detail (the slider's position).
int CurrentLevel();
// Shows "Cannot generate deconvolution kernel!" in a warning box.
void ShowKernelFailure();
// Enables or disables the setup controls that a run locks (the slider group, the
// Preview box, the PSF buttons, the lists and their labels); `enable` true restores
// the idle state: the PSF buttons and the level by whether an imported PSF is in use
// and the noise list by the method.
void EnableSetupControls(bool enable);
// Closes the panel: empties the path, destroys and undocks the panel, enables the
// toolbar again, forgets the panel window, accepts dropped files again, gives the
// focus to MainWindow and has the view rebuilt from resultPicture.
void ClosePanel();

// --- job_control.cpp ---
// True when the Preview box is checked.
bool PreviewChecked();
// The memory check for `method`: shows or hides the warning and enables or disables
// OK.
void RunMemoryCheck(int method);
void OnPreviewToggled();
// MSG_REFRESH_PREVIEW: rebuilds the PSF and recomputes the preview region.
void RefreshPreview();
// OK: starts the run, or closes the panel after a completed run.
void OnOk();
void OnCancel();
void OnAbort();
void OnRunDone();
// The run stopped: on Abort (code kDeblurAborted) or because the engine refused it
// (kDeblurRefused: too little memory), which the user is told about.
void OnRunStopped(uint8_t resultCode);
// Hover and drag of the preview region at client point (x, y) for mouse event `event`.
void HandleRegionMouse(int event, int x, int y);

// --- suggest_button.cpp ---
// "Suggest": the level and the lists from the settings suggested for the picture
// (the preview region, or a central one), then one preview.
void OnSuggest();

// --- motion_path.cpp ---
// The cursor notification dispatch (WM_SETCURSOR, forwarded by MainWindow or the
// panel's own): path editing and the preview region.
void HandlePanelCursor(LPARAM lParam);
void OnDuplicatePoint();
void OnDeletePoint();
// Shows the system cursor `id` at once and makes it the class cursor of MainWindow,
// the panel and the docker.
void SetSharedCursor(LPCWSTR id);
// The picture-to-client map of the current view.
CBxPicMap ViewMap();
