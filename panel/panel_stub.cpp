// Placeholder until the deblur panel lands: keeps the program linking.
#include "panel/panel.h"

Docker docker;
DeblurJob deblurJob;

HWND CreateDocker(Docker& docker, HWND parent) {
  docker.window = nullptr;
  (void)parent;
  return nullptr;
}
void DockPane(Docker& docker, HWND pane) { docker.panes.push_front(pane); }
void UndockPane(Docker& docker, HWND pane) { docker.panes.remove(pane); }
void LayoutDocker(Docker&) {}
HWND OpenDeblurPanel(PanelPictures*) { return nullptr; }
DWORD WINAPI DeblurWorker(LPVOID) { return 0; }
