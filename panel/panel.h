// What the shell calls in the deblur panel subsystem: the docking side panel, the
// deblur panel itself, and the deblur worker thread, plus the motion path type and the
// overlay drawing that the image view uses. The one panel header the shell includes.
// Front-end header (Win32).
#pragma once

// <list> before <windows.h>: the min and max macros would break the standard headers.
#include <list>

#include <windows.h>

#include "panel/motion_path.h"
#include "panel/overlay_rules.h"
#include "picture/picbuf.h"

// The docking side panel along the right edge of the main window.
struct Docker {
  HWND window = nullptr;
  std::list<HWND> panes;  // first = top
};
extern Docker docker;

HWND CreateDocker(Docker& docker, HWND parent);
void DockPane(Docker& docker, HWND pane);
void UndockPane(Docker& docker, HWND pane);
void LayoutDocker(Docker& docker);

// The pictures of MainWindow that the deblur panel works on (its creation
// parameter): the opened image, which it never changes, and the shown result.
struct PanelPictures {
  SBxPicBuf* openedPicture;
  SBxPicBuf* resultPicture;
};

// Creates and docks the deblur panel (dialog 152) and disables the toolbar commands
// that must wait while it is open. Returns the panel window, or null.
HWND OpenDeblurPanel(PanelPictures* pictures);

// The worker thread's job record and routine (one run at a time).
struct DeblurJob {
  SBxPicBuf* source;       // workingCopy
  SBxPicBuf* destination;  // resultPicture
};
extern DeblurJob deblurJob;
DWORD WINAPI DeblurWorker(LPVOID job);
