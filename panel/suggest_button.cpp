// The panel's "Suggest" button: sets the level of detail and the three lists from the
// settings that the engine suggests for the picture (the preview region while
// Preview is on, else a central region), then recomputes the preview once.
#include "panel/deblur_panel.h"

#include <commctrl.h>

#include "engine/deblur_params.h"
#include "engine/psf.h"
#include "engine/suggest.h"
#include "resources/resource.h"
#include "shell/image_view.h"

namespace {

// The notification code with which the lists are evaluated without refreshing the
// preview (as the opening does).
constexpr WORD kListEvaluation = 65452;

}  // namespace

void OnSuggest() {
  const SBxPicBuf* opened = panelState.pictures.openedPicture;
  if (panelState.jobRunning || !opened || !opened->data)
    return;
  // A motion correction needs its path before there is anything to look at.
  ScopedPic motionPsf;
  SuggestRequest request;
  if (deblurParams.ownPsf) {
    request.psf = &deblurParams.psf;
  } else if (deblurParams.motionMode) {
    if (imageView.path.count < 2 ||
        BuildMotionPsf(motionPsf.pic, imageView.path.points, imageView.path.count,
                       kMotionPreviewSmoothing) != kDeblurDone) {
      MessageBeep(MB_ICONWARNING);
      return;
    }
    request.psf = &motionPsf.pic;
  }
  CBxRect<int> region{0, 0, 0, 0};
  if (PreviewChecked() && imageView.previewRegion)
    region = panelState.region.rect;

  // The wait cursor stays until the preview has been recomputed.
  SetSharedCursor(IDC_WAIT);
  Suggestion s;
  if (SuggestSettings(*opened, region, request, s) != kDeblurDone) {
    SetSharedCursor(IDC_ARROW);
    MessageBeep(MB_ICONWARNING);
    return;
  }
  if (!request.psf) {
    HWND slider = PanelItem(IDC_DETAIL_SLIDER);
    SendMessageW(slider, TBM_SETPOS, TRUE, s.level);
    WCHAR text[16];
    wsprintfW(text, L"%d", s.level);
    SetDlgItemTextW(panelState.window, IDC_DETAIL_VALUE, text);
  }
  SendMessageW(PanelItem(IDC_POWER), CB_SETCURSEL, s.powerIndex, 0);
  SendMessageW(PanelItem(IDC_NOISE), CB_SETCURSEL, s.noiseIndex, 0);
  SendMessageW(PanelItem(IDC_METHOD), CB_SETCURSEL, s.method, 0);
  SendMessageW(panelState.window, WM_COMMAND, MAKEWPARAM(IDC_METHOD, kListEvaluation),
               (LPARAM)PanelItem(IDC_METHOD));
  RequestPreview();
  SetSharedCursor(IDC_ARROW);
  SetFocus(panelState.window);
}
