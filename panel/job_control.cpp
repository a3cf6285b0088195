// Implements the job control of panel/deblur_panel.h: the memory check, the preview region and its
// recomputation on the interface thread, and the run on the worker thread with its
// progress bar, Abort, completion and Cancel.
#include "panel/deblur_panel.h"

#include <commctrl.h>

#include "engine/deblur_params.h"
#include "engine/deblur_run.h"
#include "engine/psf.h"
#include "engine/region_deblur.h"
#include "panel/path_rules.h"
#include "resources/resource.h"
#include "shell/image_view.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/ui_text.h"

namespace {

const SBxPicBuf& Opened() {
  return *panelState.pictures.openedPicture;
}
SBxPicBuf& Result() {
  return *panelState.pictures.resultPicture;
}
bool HavePictures() {
  return panelState.pictures.openedPicture && panelState.pictures.resultPicture && Opened().data &&
         Result().data;
}

void RestoreResult() {
  if (HavePictures())
    CBxPicBufAPI::Copy(Result(), Opened());
}

// The memory that this process can still obtain. Under Wine on 64-bit Linux the
// commit figure (ullAvailPageFile) counts free RAM plus free swap, which overstates
// what a run can use without the machine swapping to a halt, and ullAvailVirtual is
// the process's free address space (terabytes on 64-bit, but the binding limit for a
// 32-bit process). The smaller of free physical memory and free address space is
// the binding one on either.
uint64_t AvailableMemory() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status))
    return 0;
  uint64_t physical = status.ullAvailPhys;
  uint64_t address = status.ullAvailVirtual;
  return physical < address ? physical : address;
}

// Builds the PSF that the current settings ask for; x is the motion PSF's smoothing.
// Returns true when a PSF is usable, false (after telling the user when a build
// failed) otherwise.
bool ObtainPsf(double motionSmoothing) {
  if (deblurParams.ownPsf)
    return deblurParams.psf.data != nullptr;
  uint8_t result;
  if (deblurParams.motionMode) {
    if (imageView.path.count < 2)
      return false;
    result = BuildMotionPsf(deblurParams.psf, imageView.path.points, imageView.path.count,
                            motionSmoothing);
  } else {
    result = BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(CurrentLevel()));
  }
  if (result != kDeblurDone) {
    ShowKernelFailure();
    return false;
  }
  return true;
}

// Deblurs the preview rectangle of openedPicture into the same place of
// resultPicture; the rest of resultPicture shows openedPicture.
void ComputePreviewRegion(const CBxRect<int>& rect) {
  if (HavePictures())
    RunRegionDeblur(Result(), Opened(), rect);
}

}  // namespace

bool PreviewChecked() {
  return IsDlgButtonChecked(panelState.window, IDC_PREVIEW) == BST_CHECKED;
}

void RunMemoryCheck(int method) {
  bool fits = true;
  if (panelState.pictures.openedPicture) {
    const SBxPicBuf& opened = Opened();
    fits = DeblurMemoryFits(opened.width, opened.height, opened.comp, opened.byteSize, method,
                            AvailableMemory());
  }
  if (!fits)
    SetDlgItemTextW(panelState.window, IDC_MEMORY_WARNING, UiText(kTextTooLargeTryCrop));
  ShowPanelItem(IDC_MEMORY_WARNING, !fits);
  EnablePanelItem(IDOK, fits);
}

void OnPreviewToggled() {
  if (!HavePictures())
    return;
  if (PreviewChecked()) {
    RECT dockerRect, mainRect;
    GetWindowRect(docker.window, &dockerRect);
    GetWindowRect(shellState.mainWindow, &mainRect);
    int x = (dockerRect.left - mainRect.left) / 2;
    int y = (mainRect.bottom - mainRect.top) / 2;
    double px, py;
    ViewMap().MapPointDstToSrc(&px, &py, x, y);
    panelState.region = PlacePreviewRegion(px, py, Opened().width, Opened().height);
    imageView.previewRegion = &panelState.region.rect;
    panelPointer.regionHover = false;
    RequestPreview();
    panelPointer.dragMode = 0;
  } else {
    imageView.previewRegion = nullptr;
    RestoreResult();
    panelPointer.regionHover = false;
    SendToMainWindow(MSG_REDRAW_RESULT);
    panelPointer.dragMode = 0;
  }
}

void RefreshPreview() {
  if (!PreviewChecked() || !HavePictures())
    return;
  RedrawWindow(panelState.window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  int savedPower = deblurParams.powerIndex;
  int savedNoise = deblurParams.noiseIndex;
  int savedMethod = deblurParams.method;
  deblurParams.powerIndex = panelState.lastSelections[0];
  deblurParams.noiseIndex = panelState.lastSelections[1];
  deblurParams.method = panelState.lastSelections[2];
  SetSharedCursor(IDC_WAIT);

  bool havePsf = ObtainPsf(kMotionPreviewSmoothing);
  // A region dragged entirely off the picture holds no pixel: nothing to preview.
  if (imageView.previewRegion && havePsf && !PreviewRectEmpty(panelState.region.rect))
    ComputePreviewRegion(panelState.region.rect);
  else
    RestoreResult();

  SendToMainWindow(MSG_REDRAW_RESULT);
  SetSharedCursor(IDC_ARROW);
  deblurParams.powerIndex = savedPower;
  deblurParams.noiseIndex = savedNoise;
  deblurParams.method = savedMethod;
  FocusPanel();
}

void OnOk() {
  if (panelState.jobFinished) {
    ClosePanel();
    return;
  }
  // Enter reaches OK through the dialog keys also while the button is disabled (the
  // memory warning, a run under way): it does what a click could do, nothing more.
  if (panelState.jobRunning || !HavePictures() || !IsWindowEnabled(PanelItem(IDOK)))
    return;
  if (deblurParams.motionMode && !deblurParams.ownPsf) {
    uint8_t built = imageView.path.count < 2
                        ? kDeblurRefused
                        : BuildMotionPsf(deblurParams.psf, imageView.path.points,
                                         imageView.path.count, kMotionRunSmoothing);
    if (built != kDeblurDone) {
      ShowKernelFailure();
      SendToMainWindow(MSG_REDRAW_RESULT);
      return;
    }
  }
  panelState.jobRunning = true;
  panelPointer.regionHover = false;
  EnableSetupControls(false);
  deblurParams.powerIndex = (int)SendMessageW(PanelItem(IDC_POWER), CB_GETCURSEL, 0, 0);
  deblurParams.noiseIndex = (int)SendMessageW(PanelItem(IDC_NOISE), CB_GETCURSEL, 0, 0);
  deblurParams.method = (int)SendMessageW(PanelItem(IDC_METHOD), CB_GETCURSEL, 0, 0);
  if (!deblurParams.motionMode && !deblurParams.ownPsf &&
      BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(CurrentLevel())) != kDeblurDone) {
    // No run starts: OK and Cancel stay usable, so the user can retry or leave.
    panelState.jobRunning = false;
    ShowKernelFailure();
    return;
  }
  SendToMainWindow(MSG_REDRAW_OVERLAY);
  ShowPanelItem(IDC_ABORT, true);
  ShowPanelItem(IDC_PROGRESS, true);
  for (int id :
       {IDOK, IDCANCEL, IDC_DETAIL_SLIDER, IDC_DETAIL_LABEL, IDC_DETAIL_VALUE, IDC_PREVIEW})
    EnablePanelItem(id, false);
  EnablePanelItem(IDC_ABORT, true);
  SendMessageW(PanelItem(IDC_PROGRESS), PBM_SETPOS, 0, 0);
  deblurParams.abortRequested = false;
  PostMessageW(shellState.mainWindow, MSG_START_DEBLUR, 0, CurrentLevel());
}

void OnCancel() {
  if (panelState.jobRunning || !IsWindowEnabled(PanelItem(IDCANCEL)))
    return;
  SBxPicBuf* opened = panelState.pictures.openedPicture;
  SBxPicBuf* result = panelState.pictures.resultPicture;
  if (opened && result && opened->data && result->data)
    CBxPicBufAPI::Copy(*result, *opened);
  ClosePanel();  // also empties the path, drops the frame and has the view rebuilt
}

void OnAbort() {
  deblurParams.abortRequested = true;
  EnablePanelItem(IDC_ABORT, false);
}

void OnRunDone() {
  panelState.jobRunning = false;
  panelState.jobFinished = true;
  imageView.previewRegion = nullptr;
  PostMessageW(panelState.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  SendToMainWindow(MSG_REDRAW_RESULT);
  SendToMainWindow(MSG_DEBLUR_DONE);
}

void OnRunStopped(uint8_t resultCode) {
  panelState.jobRunning = false;
  EnableSetupControls(true);
  SendToMainWindow(MSG_DEBLUR_ABORTED);
  deblurParams.abortRequested = false;
  for (int id : {IDCANCEL, IDOK})
    EnablePanelItem(id, true);
  ShowPanelItem(IDC_ABORT, false);
  ShowPanelItem(IDC_PROGRESS, false);
  SendMessageW(PanelItem(IDC_PROGRESS), PBM_SETPOS, 0, 0);
  if (resultCode == kDeblurRefused)
    MessageBoxW(panelState.window, UiText(kTextTooLargeTryCrop), UiText(kTextWarning),
                MB_OK | MB_ICONWARNING);
  RequestPreview();
  FocusPanel();
}

void HandleRegionMouse(int event, int x, int y) {
  if (!imageView.previewRegion) {
    panelPointer.regionHover = false;
    if (panelPointer.dragMode == 1)
      panelPointer.dragMode = 0;
    SetSharedCursor(IDC_ARROW);
    return;
  }
  CBxPicMap map = ViewMap();
  int x0, y0, x1, y1;
  map.MapPointSrcToDst(&x0, &y0, panelState.region.left, panelState.region.top);
  map.MapPointSrcToDst(&x1, &y1, panelState.region.right, panelState.region.bottom);
  bool over = PointOverRegion(x0, y0, x1, y1, x, y);
  if ((over && PreviewChecked()) || panelPointer.dragMode == 1) {
    panelPointer.regionHover = true;
    SetSharedCursor(IDC_SIZEALL);
  } else {
    panelPointer.regionHover = false;
    SetSharedCursor(IDC_ARROW);
  }
  if (event == WM_LBUTTONDOWN && panelPointer.regionHover) {
    panelState.dragAnchor = POINT{x, y};
    panelPointer.dragMode = 1;
  } else if (event == WM_MOUSEMOVE && panelPointer.dragMode == 1) {
    double zoom = shellState.viewZoom > 0 ? shellState.viewZoom : 1;
    double dx = (x - panelState.dragAnchor.x) / zoom;
    double dy = (y - panelState.dragAnchor.y) / zoom;
    panelState.dragAnchor = POINT{x, y};
    MovePreviewRegion(panelState.region, dx, dy, Opened().width, Opened().height);
    SendToMainWindow(MSG_REDRAW_OVERLAY);
  } else if (event == WM_LBUTTONUP && panelPointer.dragMode == 1) {
    panelPointer.dragMode = 0;
    RequestPreview();
  }
}
