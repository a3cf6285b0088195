// Off-screen drawing of a painted window's whole client area, shared by the painters.
#pragma once

#include "skin/draw.h"
#include "skin/paint.h"

// The target DC of the paint, the client size and a memory DC of that size; Finish()
// copies the bitmap to the target at 0, 0.
class ClientCanvas {
 public:
  explicit ClientCanvas(SkinPaint& paint)
      : target(SkinTargetDc(paint)),
        client(ClientRectOf(paint.window)),
        w(client.right),
        h(client.bottom),
        off_(target, w, h) {}

  bool ok() const { return off_.ok(); }
  HDC dc() const { return off_.dc(); }
  void Finish() const { off_.Copy(target, 0, 0, w, h, 0, 0); }

  const HDC target;
  const RECT client;
  const int w;
  const int h;

 private:
  static RECT ClientRectOf(HWND window) {
    RECT r = {0, 0, 0, 0};
    GetClientRect(window, &r);
    return r;
  }
  OffscreenDraw off_;
};
