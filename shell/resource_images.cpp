// PNG resources decoded by GDI+ (flat API), greyed copies for disabled buttons, and
// the view's off-screen buffer.
#include "shell/resource_images.h"

#include <objbase.h>

#include <gdiplus.h>

#include <vector>

#include "shell/image_rules.h"
#include "shell/shell_state.h"
#include "skin/skin.h"

BackBuffer backBuffer;

namespace {

ULONG_PTR gdiplusToken = 0;

// The 32-bit pixels of a bitmap, top row first.
bool ReadPixels32(HBITMAP bitmap, int* width, int* height, std::vector<uint8_t>* pixels) {
  BITMAP info;
  if (!GetObjectW(bitmap, sizeof(info), &info))
    return false;
  *width = info.bmWidth;
  *height = info.bmHeight;
  BITMAPINFO header = {};
  header.bmiHeader.biSize = sizeof(header.bmiHeader);
  header.bmiHeader.biWidth = info.bmWidth;
  // The negative height asks for the top row first. Rows of 32-bit pixels need no padding, so
  // width * height * 4 bytes hold the whole picture.
  header.bmiHeader.biHeight = -info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  pixels->resize(size_t(info.bmWidth) * info.bmHeight * 4);
  HDC screen = GetDC(nullptr);
  const int rows =
      GetDIBits(screen, bitmap, 0, info.bmHeight, pixels->data(), &header, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // A partial copy counts as failure, so callers never work on half-filled pixels.
  return rows == info.bmHeight;
}

// A top-down DIB section of the given depth; its pixels in *bits.
HBITMAP CreateTopDownDib(int width, int height, int bitCount, void** bits) {
  BITMAPINFO header = {};
  header.bmiHeader.biSize = sizeof(header.bmiHeader);
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = -height;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = WORD(bitCount);
  header.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The greyed copy; with keepFace, pixels of the button-face colour keep that colour.
HBITMAP GreyedCopy(HBITMAP bitmap, bool keepFace) {
  int width, height;
  std::vector<uint8_t> pixels;
  if (!ReadPixels32(bitmap, &width, &height, &pixels))
    return nullptr;
  void* bits = nullptr;
  HBITMAP greyed = CreateTopDownDib(width, height, 32, &bits);
  if (!greyed)
    return nullptr;
  const COLORREF face = SkinColorOrSystem(COLOR_BTNFACE);
  uint8_t* out = static_cast<uint8_t*>(bits);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const uint8_t* in = &pixels[i];
    GreyPixel(in, out + i);
    // Bytes lie in the order blue, green, red, so in[2] is compared with the red part. The test
    // uses the source pixel, as the output is already greyed; the fourth byte stays as GreyPixel
    // left it.
    if (keepFace && in[2] == GetRValue(face) && in[1] == GetGValue(face) &&
        in[0] == GetBValue(face)) {
      out[i] = in[0];
      out[i + 1] = in[1];
      out[i + 2] = in[2];
    }
  }
  return greyed;
}

// Copies a resource into a movable global block and decodes it with GDI+.
Gdiplus::GpBitmap* DecodePngResource(HINSTANCE instance, const WCHAR* name) {
  HRSRC resource = FindResourceW(instance, name, L"PNG");
  if (!resource)
    return nullptr;
  const DWORD size = SizeofResource(instance, resource);
  HGLOBAL loaded = LoadResource(instance, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || !size)
    return nullptr;
  // CreateStreamOnHGlobal needs a movable block from GlobalAlloc, which resource memory is not,
  // hence the copy.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block)
    return nullptr;
  Gdiplus::GpBitmap* decoded = nullptr;
  if (void* target = GlobalLock(block)) {
    CopyMemory(target, bytes, size);
    IStream* stream = nullptr;
    if (SUCCEEDED(CreateStreamOnHGlobal(block, FALSE, &stream))) {
      Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &decoded);
      stream->Release();
    }
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return decoded;
}

}  // namespace

// When the PNG cannot be found or decoded, an ordinary bitmap resource of the same name is tried;
// that one is returned without reduction and leaves *reduced untouched. The caller owns the bitmap
// returned.
HBITMAP LoadPngResource(HINSTANCE instance, const WCHAR* name, uint8_t* reduced) {
  Gdiplus::GpBitmap* decoded = DecodePngResource(instance, name);
  if (!decoded)
    return LoadBitmapW(instance, name);
  HBITMAP bitmap = nullptr;
  Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap(decoded, &bitmap, 0xFF000000);
  Gdiplus::DllExports::GdipDisposeImage(decoded);
  if (!bitmap)
    return nullptr;
  *reduced = 0;
  // The flag had to be cleared first, because ReduceForLowColour hands back unchanged a bitmap
  // whose flag is already set.
  return ReduceForLowColour(bitmap, reduced);
}

// Takes over the bitmap passed in: the caller must go on with the returned handle only, which may
// be a different one. The flag is input as well as output, so a second call with the same flag
// does not reduce again.
HBITMAP ReduceForLowColour(HBITMAP bitmap, uint8_t* reduced) {
  static int screenBits = 0;
  // The display depth is asked for on the first call and kept for all later ones.
  if (!screenBits) {
    HDC screen = GetDC(nullptr);
    screenBits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
  }
  BITMAP info;
  // Bitmaps of 24 bits or fewer have no alpha byte to resolve, so they pass through too.
  if (screenBits >= 32 || *reduced || !GetObjectW(bitmap, sizeof(info), &info) ||
      info.bmBitsPixel <= 24)
    return bitmap;
  int width, height;
  std::vector<uint8_t> pixels;
  if (!ReadPixels32(bitmap, &width, &height, &pixels))
    return bitmap;
  void* bits = nullptr;
  HBITMAP result = CreateTopDownDib(width, height, 24, &bits);
  if (result) {
    // DIB rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16. The 32-bit source has no padding, so its index is simply y * width + x.
    const int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ReducePixel(&pixels[(size_t(y) * width + x) * 4],
                    static_cast<uint8_t*>(bits) + size_t(y) * stride + x * 3);
  }
  DeleteObject(bitmap);
  *reduced = 1;
  return result;
}

int AddGreyedImage(HIMAGELIST list, HBITMAP bitmap) {
  HBITMAP greyed = GreyedCopy(bitmap, false);
  if (!greyed)
    return -1;
  // ImageList_Add copies the picture, so the greyed bitmap can be deleted straight afterwards.
  const int index = ImageList_Add(list, greyed, nullptr);
  DeleteObject(greyed);
  return index;
}

HBITMAP MakeGreyedBitmap(HBITMAP bitmap) {
  return GreyedCopy(bitmap, true);
}

namespace {

void CreateBackBuffer() {
  HDC screen = GetDC(nullptr);
  backBuffer.dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  void* bits = nullptr;
  backBuffer.bitmap = CreateTopDownDib(kBackBufferWidth, kBackBufferHeight, 24, &bits);
  backBuffer.pixels = static_cast<uint8_t*>(bits);
  // The bitmap that came with the context is remembered, because ours must be selected out again
  // before it can be deleted.
  if (backBuffer.dc && backBuffer.bitmap)
    backBuffer.previousBitmap = (HBITMAP)SelectObject(backBuffer.dc, backBuffer.bitmap);
  HRGN clip = CreateRectRgn(0, 0, kBackBufferWidth, kBackBufferHeight);
  // SelectClipRgn works with a copy of the region, so the region itself is deleted here.
  SelectClipRgn(backBuffer.dc, clip);
  DeleteObject(clip);
}

}  // namespace

void InitGraphics(HWND owner) {
  backBuffer.owner = owner;
  CreateBackBuffer();
  // FillMemory repeats a single byte, so the red part of the colour serves for all three channels
  // and the fill is a neutral grey. The stride of 9000 bytes is already a multiple of four, so the
  // rows have no padding.
  if (backBuffer.pixels)
    FillMemory(backBuffer.pixels, size_t(kBackBufferStride) * kBackBufferHeight,
               GetRValue(SkinColorOrSystem(COLOR_APPWORKSPACE)));
  CBxPicBufAPI::Init(shellState.openedPicture);
  CBxPicBufAPI::Init(shellState.resultPicture);
  CBxPicBufAPI::Init(shellState.alphaPlane);
  Gdiplus::GdiplusStartupInput input;
  // PNG resources can be decoded only after this; earlier calls of LoadPngResource would end in
  // its fallback.
  Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
}

// Selects the old bitmap back, then deletes the context, then the bitmap. Clearing the handles
// makes a second call do nothing, and pixels must be cleared too, since its memory goes with the
// bitmap.
void ReleaseBackBuffer() {
  if (backBuffer.dc) {
    if (backBuffer.previousBitmap)
      SelectObject(backBuffer.dc, backBuffer.previousBitmap);
    DeleteDC(backBuffer.dc);
  }
  if (backBuffer.bitmap)
    DeleteObject(backBuffer.bitmap);
  backBuffer.dc = nullptr;
  backBuffer.bitmap = nullptr;
  backBuffer.previousBitmap = nullptr;
  backBuffer.pixels = nullptr;
}

void ShutdownGdiplus() {
  // A zero token means GDI+ is not running, so a repeated call or a failed start is skipped.
  if (gdiplusToken)
    Gdiplus::GdiplusShutdown(gdiplusToken);
  gdiplusToken = 0;
}
