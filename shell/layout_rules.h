// The smallest client area of MainWindow: wide enough for the whole toolbar (the zoom
// box and the Menu button included) and for the docker beside some of the view, tall
// enough for the docked panel between toolbar and status bar. Portable (no Win32
// header), so the native tests reach it.
#pragma once

// Width and height of the view that stay visible at the smallest window size.
constexpr int kMinViewWidth = 200;
constexpr int kMinViewHeight = 120;

struct ClientSize {
  int width;
  int height;
};

// `toolbarContentWidth`: the right edge of the toolbar's last button with the stretched
// spacer at its narrowest; `dockerWidth`, `panelHeight`: the docker's width and the
// deblur panel's height; `toolbarHeight`, `statusHeight`: the heights of the two bars.
// Sizes below zero count as zero.
ClientSize MinimumClientSize(int toolbarContentWidth,
                             int dockerWidth,
                             int panelHeight,
                             int toolbarHeight,
                             int statusHeight);
