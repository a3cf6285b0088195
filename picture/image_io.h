// Reading and writing image files (BMP, JPEG, PNG, TIFF and whatever else FreeImage
// reads) into and from picture buffers.
//
// Portable: the Win32 front end includes this header too (under wineg++), so it has
// no FreeImage include and no wide strings. Paths are UTF-8 Unix paths; the front
// end converts its Windows paths before calling.
//
// Pictures read here have 1 component (grey) or 3 (blue, green, red), 8 or 16 bits
// per sample, rows top to bottom. A file with an alpha channel also gives a
// one-component mask of the picture's size and bpc.
//
// Calls are made on one thread at a time per picture; the messages recorded by the
// image libraries are kept per thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "picture/picbuf.h"

// ---- Set-up ----------------------------------------------------------------------------

// Initialises the image libraries and routes their messages into the per-thread
// record below, so that nothing is printed to the terminal. The shell calls
// InitImageIO at start and DoneImageIO at exit; every read and save also makes sure
// of the set-up itself, so the pair is optional for small tools. Pairs nest.
void InitImageIO();
void DoneImageIO();

// The messages that the image libraries gave during the last read or save on this
// thread, one per line (empty when they gave none). For diagnostics only.
std::string LastImageIOMessages();

// ---- Reading ---------------------------------------------------------------------------

enum class ImageReadResult : int {
  kOk = 0,
  kCannotOpen,         // missing, not a regular file, or no permission to read it
  kNotAnImage,         // empty, not an image, or a format that cannot be read
  kTooLarge,           // the picture would not fit in this machine's memory
  kCorrupt,            // a known format whose data is damaged or cut short
  kUnsupportedLayout,  // palette, CMYK, 1/2/4/12-bit, 5-5-5/5-6-5, floating-point samples,
                       // a compression that the image libraries cannot decode...
};

// A short English description of a result, for the command-line tool and logs (the
// Win32 program words its own messages from the code).
const char* ImageReadResultText(ImageReadResult result);

// Reads the file at `path` (UTF-8). The format is found from the file's signature
// first, then from its name. On kOk, `picture` holds the picture and `mask` the alpha
// mask, or no storage when the file has no alpha channel; their previous storage is
// released. On any other result both are left as they were. Both records must have
// passed CBxPicBufAPI::Init. The size is checked from the file's header before the
// pixels are decoded where the format allows it.
ImageReadResult ReadImageFile(const std::string& path, SBxPicBuf& picture, SBxPicBuf& mask);

// ---- Writing ---------------------------------------------------------------------------

// Format numbers (FreeImage's own numbering).
constexpr int kFormatFromName = -1;
constexpr int kFormatBmp = 0;
constexpr int kFormatJpeg = 2;
constexpr int kFormatPng = 13;
constexpr int kFormatTiff = 18;

// The format that the file name's extension names, when it is one that can be
// written (GIF is not offered: it cannot hold the pictures of this program);
// kFormatFromName (-1) otherwise. Case-insensitive: "x.JPEG" gives kFormatJpeg.
int FormatFromFileName(const std::string& path);

// Whether a picture of `comp` components and `bpc` bits can be written in `format`:
// 16-bit pictures go to TIFF and PNG only (no JPEG, no BMP).
bool FormatAcceptsPicture(int format, uint32_t comp, uint32_t bpc);

// The target's format cannot be found or written, or cannot hold the picture
// (a 16-bit picture to BMP or JPEG). Empty message.
class UnsupportedImageFormat : public std::runtime_error {
 public:
  UnsupportedImageFormat() : std::runtime_error("") {}
};

// The picture or mask handed to SavePicture cannot be read as one: no samples, or a
// layout that no file holds (2 components, 32-bit samples, a mask of another size).
// Empty message.
class ImageReadError : public std::runtime_error {
 public:
  ImageReadError() : std::runtime_error("") {}
};

// The file could not be written: no memory for the bitmap, the folder cannot take a
// new file, the image library failed to write, or the finished file could not be
// moved into place. what() gives a short English reason. The target is unchanged.
class ImageWriteError : public std::runtime_error {
 public:
  explicit ImageWriteError(const std::string& reason) : std::runtime_error(reason) {}
};

// No memory for the bitmap that is written (a kind of ImageWriteError).
class ImageWriteNoMemory : public ImageWriteError {
 public:
  ImageWriteNoMemory() : ImageWriteError("not enough memory for the bitmap") {}
};

// The save stopped because the caller's `interrupted` said so; nothing was written
// and the target is unchanged.
class ImageWriteInterrupted : public ImageWriteError {
 public:
  ImageWriteInterrupted() : ImageWriteError("interrupted") {}
};

enum class SaveOutcome : int {
  kSaved = 0,             // written, with the opened file's metadata and profile
  kSavedWithoutMetadata,  // written, but the opened file could not be read again for
                          // its metadata and colour profile (moved, deleted, damaged)
};

// Writes `picture` (and `mask`, which may be an empty record; it accompanies only
// 3-component pictures and becomes the alpha channel) to `target` (UTF-8) in
// `format` (kFormatFromName: from the target's name). JPEG is written with
// `jpegQuality` (1..100; 0 or less means 95, above 100 means 100) and without the
// mask, since JPEG has no alpha channel. When `openedFile` is not empty, its metadata
// and ICC colour profile are copied into the new file.
//
// The file is first written to a temporary file in the target's folder, which then
// replaces the target in one step: a failed save leaves an existing target as it
// was and leaves no partial file behind. A new file gets the usual permissions; a
// replaced one keeps the old file's permissions. Saving over a symbolic link
// replaces the file it points to. Temporary files that killed saves of the same target
// left behind (this program's naming, this user's, not in use) are removed first.
//
// `interrupted` (may be null) is polled while the file is written and once more just
// before the target is replaced; when it returns true the temporary file is removed
// and ImageWriteInterrupted is thrown, with the target untouched. It must be safe to
// call from the saving thread at any time (a signal handler's flag, for instance).
//
// Throws UnsupportedImageFormat, ImageReadError or ImageWriteError (see above).
SaveOutcome SavePicture(const SBxPicBuf& picture,
                        const SBxPicBuf& mask,
                        const std::string& target,
                        const std::string& openedFile,
                        int format,
                        int jpegQuality,
                        bool (*interrupted)() = nullptr);

// The same without exceptions, for callers that prefer a code.
enum class SaveResult : int {
  kSaved = 0,
  kSavedWithoutMetadata,
  kUnsupportedFormat,  // UnsupportedImageFormat
  kBadPicture,         // ImageReadError
  kWriteFailed,        // ImageWriteError
};
SaveResult TrySavePicture(const SBxPicBuf& picture,
                          const SBxPicBuf& mask,
                          const std::string& target,
                          const std::string& openedFile,
                          int format,
                          int jpegQuality) noexcept;
