// PNG images from the resources (through GDI+), their greyed copies, and the
// view's off-screen BackBuffer. Front-end header (Win32).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>

constexpr int kBackBufferWidth = 3000;
constexpr int kBackBufferHeight = 2000;
constexpr int kBackBufferStride = kBackBufferWidth * 3;

// The 3000 x 2000, 24-bit, top-down DIB section selected into a memory context.
struct BackBuffer {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP previousBitmap = nullptr;
  uint8_t* pixels = nullptr;
  HWND owner = nullptr;
};
extern BackBuffer backBuffer;

// The PNG resource `name` (type "PNG") as a 32-bit device bitmap, or null. `reduced`
// is set to 1 when the bitmap had to be reduced to 24 bits for the display.
HBITMAP LoadPngResource(HINSTANCE instance, const WCHAR* name, uint8_t* reduced);

// On displays below 32 bits per pixel, a 24-bit copy with transparent pixels light
// grey (the given bitmap is deleted); otherwise the bitmap itself.
HBITMAP ReduceForLowColour(HBITMAP bitmap, uint8_t* reduced);

// Adds a greyed copy of the bitmap to the image list; its index, or -1.
int AddGreyedImage(HIMAGELIST list, HBITMAP bitmap);

// A greyed copy of the bitmap in which pixels of the button-face colour keep it; or null.
HBITMAP MakeGreyedBitmap(HBITMAP bitmap);

// Creates and fills the BackBuffer, empties the document pictures and starts GDI+.
void InitGraphics(HWND owner);

// Releases the BackBuffer and shuts GDI+ down (destruction of the main window).
void ReleaseBackBuffer();
void ShutdownGdiplus();
