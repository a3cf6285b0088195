// Implements the deblur worker of panel/panel.h: a thread that runs the engine on the whole
// picture, drives the panel's progress bar from the engine's progress calls, and reports the
// outcome to the panel.
#include "panel/panel.h"

#include <commctrl.h>

#include "engine/deblur_params.h"
#include "engine/deblur_run.h"
#include "panel/job_rules.h"
#include "resources/resource.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

DeblurJob deblurJob;

namespace {

// Forwards the engine's progress to progress bar 1079 of the panel. The messages are
// sent, so the bar is up to date when the engine goes on; the interface thread keeps
// pumping messages during a run.
class ProgressBarFeed : public DeblurProgress {
 public:
  explicit ProgressBarFeed(HWND panel) : panel_(panel) {}
  void SetRange(int maximum) override {
    SendDlgItemMessageW(panel_, IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, maximum));
  }
  void SetPosition(int position) override {
    SendDlgItemMessageW(panel_, IDC_PROGRESS, PBM_SETPOS, position, 0);
  }
  void Step() override { SendDlgItemMessageW(panel_, IDC_PROGRESS, PBM_DELTAPOS, 1, 0); }

 private:
  HWND panel_;
};

}  // namespace

DWORD WINAPI DeblurWorker(LPVOID jobPointer) {
  DeblurJob* job = (DeblurJob*)jobPointer;
  HWND panel = (HWND)deblurParams.progressWindow;
  ProgressBarFeed feed(panel);
  deblurParams.progress = &feed;
  uint8_t result = RunDeblur(*job->destination, *job->source);
  deblurParams.progress = nullptr;
  switch (ReportOfRun(result, deblurParams.abortRequested)) {
    case RunReport::kAborted:
      PostMessageW(panel, MSG_DEBLUR_ABORTED, 0, 0);
      break;
    case RunReport::kRefused:
      // Not a result: the panel restores the picture as after an abort and tells the
      // user. wParam carries the engine's result code.
      PostMessageW(panel, MSG_DEBLUR_ABORTED, result, 0);
      break;
    case RunReport::kCompleted:
      SendMessageW(shellState.mainWindow, MSG_REDRAW_RESULT, 0, 0);
      PostMessageW(panel, MSG_DEBLUR_DONE, 0, 0);
      break;
  }
  return 0;
}
