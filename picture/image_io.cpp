#include "picture/image_io.h"

#ifdef _WIN32
#include <io.h>
#else
#include <dlfcn.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <dirent.h>
#include <sys/file.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

#include "picture/bmp_header.h"
#include "picture/freeimage_bridge.h"
#include "picture/system_memory.h"
#ifdef _WIN32
#include "picture/windows_files.h"
#endif
#ifdef TARNWICK_STATIC_TIFF
#include <tiffio.h>
#endif

namespace {

// ---- Messages of the image libraries ---------------------------------------------------

constexpr size_t kMaxMessageBytes = 8192;
thread_local std::string threadMessages;
thread_local bool threadTiffError = false;

void RecordMessage(const char* prefix, const char* text) {
  if (threadMessages.size() >= kMaxMessageBytes)
    return;
  threadMessages += prefix;
  threadMessages += text ? text : "";
  threadMessages += '\n';
}

void ClearMessages() {
  threadMessages.clear();
  threadTiffError = false;
}

bool MessagesContain(const char* text) {
  return threadMessages.find(text) != std::string::npos;
}

void DLL_CALLCONV FreeImageMessage(FREE_IMAGE_FORMAT, const char* message) {
  RecordMessage("", message);
}

// libtiff prints its errors and warnings to stderr unless told otherwise, and FreeImage
// leaves its handlers alone. It is reached at run time through the library that
// FreeImage loaded, so the core needs no libtiff headers or link of its own.
using TiffHandler = void (*)(const char* module, const char* format, va_list args);
using TiffSetHandler = TiffHandler (*)(TiffHandler);

void RecordTiff(const char* kind, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  std::string line = module && *module ? std::string(module) + ": " + text : std::string(text);
  RecordMessage(kind, line.c_str());
}

void TiffError(const char* module, const char* format, va_list args) {
  // FreeImage asks libtiff about EXIF tags that it does not know, which libtiff
  // reports as errors on perfectly good files; every other error means that data
  // could not be read.
  if (!module || std::strcmp(module, "TIFFFieldWithTag") != 0)
    threadTiffError = true;
  RecordTiff("TIFF error: ", module, format, args);
}

void TiffWarning(const char* module, const char* format, va_list args) {
  RecordTiff("TIFF warning: ", module, format, args);
}

#ifndef TARNWICK_STATIC_TIFF
// Looks a libtiff function up among FreeImage's own dependencies. Under Wine the
// program's libraries are not in the global scope, so the search starts from the
// FreeImage library itself rather than from RTLD_DEFAULT alone.
void* FindTiffFunction(const char* name) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&FreeImage_GetVersion), &info) && info.dli_fname) {
    if (void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD)) {
      void* function = dlsym(library, name);
      dlclose(library);  // only drops the count that RTLD_NOLOAD added
      if (function)
        return function;
    }
  }
  return dlsym(RTLD_DEFAULT, name);
}
#endif

void InstallHandlers() {
  FreeImage_SetOutputMessage(FreeImageMessage);
#ifdef TARNWICK_STATIC_TIFF
  // libtiff is linked into the program (the Windows build): its functions are at hand.
  TIFFSetErrorHandler(TiffError);
  TIFFSetWarningHandler(TiffWarning);
#else
  if (auto setError = reinterpret_cast<TiffSetHandler>(FindTiffFunction("TIFFSetErrorHandler")))
    setError(TiffError);
  if (auto setWarning = reinterpret_cast<TiffSetHandler>(FindTiffFunction("TIFFSetWarningHandler")))
    setWarning(TiffWarning);
#endif
}

std::once_flag handlersOnce;

void EnsureSetup() {
  std::call_once(handlersOnce, InstallHandlers);
}

// ---- Memory ----------------------------------------------------------------------------

// Whether a bitmap of this header, its picture and mask fit: the picture's bytes must
// fit the picture record (32-bit size), and everything still to be allocated must
// fit in memory. `bitmapAllocated`: the bitmap's pixels are already held.
bool FitsInMemory(FIBITMAP* header, bool bitmapAllocated) {
  const uint64_t width = FreeImage_GetWidth(header), height = FreeImage_GetHeight(header);
  const uint64_t bpp = FreeImage_GetBPP(header);
  const bool wordSamples = FreeImage_GetImageType(header) != FIT_BITMAP;
  const uint64_t samples = wordSamples ? bpp / 16 : bpp / 8;
  const uint64_t bytesPerSample = wordSamples ? 2 : 1;
  const uint64_t pixels = width * height;
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
    return false;
  const uint64_t pictureBytes =
      pixels * std::min<uint64_t>(std::max<uint64_t>(samples, 1), 3) * bytesPerSample;
  const uint64_t maskBytes = samples == 4 ? pixels * bytesPerSample : 0;
  if (pictureBytes > 0x7fffffffu)
    return false;
  const uint64_t bitmapBytes = bitmapAllocated ? 0 : ((width * bpp + 31) / 32) * 4 * height;
  return bitmapBytes + pictureBytes + maskBytes <= AvailableMemoryBytes();
}

// ---- Grey TIFFs with alpha ------------------------------------------------------------

// FreeImage reads a TIFF of grey and alpha samples through libtiff's RGBA interface,
// which gives 8-bit colour (and drops the alpha of 8-bit files), so the program reads
// such files with libtiff itself: a colour picture of the file's depth with the grey
// in all three samples, and the alpha as the mask, as FreeImage gives a PNG of the
// same content.
using TiffHandle = void*;
using TiffOpenFunction = TiffHandle (*)(const char*, const char*);
using TiffCloseFunction = void (*)(TiffHandle);
using TiffGetFieldFunction = int (*)(TiffHandle, uint32_t, ...);
using TiffIsTiledFunction = int (*)(TiffHandle);
using TiffScanlineSizeFunction = int64_t (*)(TiffHandle);
using TiffReadScanlineFunction = int (*)(TiffHandle, void*, uint32_t, uint16_t);

struct TiffFunctions {
  TiffOpenFunction open = nullptr;
  TiffCloseFunction close = nullptr;
  TiffGetFieldFunction getField = nullptr, getFieldDefaulted = nullptr;
  TiffIsTiledFunction isTiled = nullptr;
  TiffScanlineSizeFunction scanlineSize = nullptr;
  TiffReadScanlineFunction readScanline = nullptr;
  bool Complete() const {
    return open && close && getField && getFieldDefaulted && isTiled && scanlineSize &&
           readScanline;
  }
};

const TiffFunctions& Tiff() {
  static const TiffFunctions functions = [] {
    TiffFunctions f;
#ifdef TARNWICK_STATIC_TIFF
    f.open = reinterpret_cast<TiffOpenFunction>(&TIFFOpen);
    f.close = reinterpret_cast<TiffCloseFunction>(&TIFFClose);
    f.getField = reinterpret_cast<TiffGetFieldFunction>(&TIFFGetField);
    f.getFieldDefaulted = reinterpret_cast<TiffGetFieldFunction>(&TIFFGetFieldDefaulted);
    f.isTiled = reinterpret_cast<TiffIsTiledFunction>(&TIFFIsTiled);
    f.scanlineSize = reinterpret_cast<TiffScanlineSizeFunction>(&TIFFScanlineSize);
    f.readScanline = reinterpret_cast<TiffReadScanlineFunction>(&TIFFReadScanline);
#else
    f.open = reinterpret_cast<TiffOpenFunction>(FindTiffFunction("TIFFOpen"));
    f.close = reinterpret_cast<TiffCloseFunction>(FindTiffFunction("TIFFClose"));
    f.getField = reinterpret_cast<TiffGetFieldFunction>(FindTiffFunction("TIFFGetField"));
    f.getFieldDefaulted =
        reinterpret_cast<TiffGetFieldFunction>(FindTiffFunction("TIFFGetFieldDefaulted"));
    f.isTiled = reinterpret_cast<TiffIsTiledFunction>(FindTiffFunction("TIFFIsTiled"));
    f.scanlineSize =
        reinterpret_cast<TiffScanlineSizeFunction>(FindTiffFunction("TIFFScanlineSize"));
    f.readScanline =
        reinterpret_cast<TiffReadScanlineFunction>(FindTiffFunction("TIFFReadScanline"));
#endif
    return f;
  }();
  return functions;
}

// libtiff's tag numbers and values.
constexpr uint32_t kTagWidth = 256, kTagLength = 257, kTagBitsPerSample = 258,
                   kTagPhotometric = 262, kTagSamplesPerPixel = 277, kTagPlanar = 284,
                   kTagExtraSamples = 338, kTagSampleFormat = 339;
constexpr uint16_t kMinIsWhite = 0, kMinIsBlack = 1, kAssociatedAlpha = 1, kPlanarSeparate = 2;

class ScopedTiff {
 public:
  explicit ScopedTiff(TiffHandle tiff) : tiff_(tiff) {}
  ~ScopedTiff() {
    if (tiff_)
      Tiff().close(tiff_);
  }
  ScopedTiff(const ScopedTiff&) = delete;
  ScopedTiff& operator=(const ScopedTiff&) = delete;
  TiffHandle get() const { return tiff_; }

 private:
  TiffHandle tiff_;
};

template <class T>
void GreyAlphaRow(const T* grey,
                  const T* alpha,
                  size_t step,
                  int width,
                  bool minIsWhite,
                  bool associated,
                  T* picture,
                  T* mask) {
  const uint32_t top = (1u << (8 * sizeof(T))) - 1;
  for (int x = 0; x < width; ++x) {
    uint32_t g = grey[x * step], a = alpha[x * step];
    if (minIsWhite)
      g = top - g;
    if (associated)  // premultiplied: the picture holds the colour itself
      g = a ? std::min<uint32_t>(top, (g * top + a / 2) / a) : 0;
    picture[3 * x] = picture[3 * x + 1] = picture[3 * x + 2] = T(g);
    mask[x] = T(a);
  }
}

// Reads a strip-organised TIFF of one grey and one alpha sample per pixel (8 or 16
// bits, unsigned). False when the file is of another kind (or libtiff cannot be
// reached): FreeImage then reads it. Otherwise `result` says how it went.
bool ReadGreyAlphaTiff(const std::string& path,
                       SBxPicBuf& picture,
                       SBxPicBuf& mask,
                       ImageReadResult& result) {
  const TiffFunctions& tiff = Tiff();
  if (!tiff.Complete())
    return false;
  ScopedTiff file(tiff.open(path.c_str(), "r"));
  if (!file.get())
    return false;
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 0, photometric = 0, planar = 1, format = 1, extraCount = 0;
  uint16_t* extra = nullptr;
  if (!tiff.getField(file.get(), kTagWidth, &width) ||
      !tiff.getField(file.get(), kTagLength, &height) ||
      !tiff.getFieldDefaulted(file.get(), kTagBitsPerSample, &bits) ||
      !tiff.getFieldDefaulted(file.get(), kTagSamplesPerPixel, &samples) ||
      !tiff.getField(file.get(), kTagPhotometric, &photometric))
    return false;
  tiff.getFieldDefaulted(file.get(), kTagPlanar, &planar);
  tiff.getFieldDefaulted(file.get(), kTagSampleFormat, &format);
  if (samples != 2 || (bits != 8 && bits != 16) || format != 1 ||
      (photometric != kMinIsBlack && photometric != kMinIsWhite) || tiff.isTiled(file.get()) ||
      !tiff.getField(file.get(), kTagExtraSamples, &extraCount, &extra) || extraCount < 1 || !extra)
    return false;
  const bool associated = extra[0] == kAssociatedAlpha;
  const bool separate = planar == kPlanarSeparate;

  const uint64_t bytes = bits / 8;
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff ||
      uint64_t(width) * height * 3 * bytes > 0x7fffffffu ||
      uint64_t(width) * height * 4 * bytes > AvailableMemoryBytes()) {
    result = ImageReadResult::kTooLarge;
    return true;
  }
  const int64_t lineBytes = tiff.scanlineSize(file.get());
  if (lineBytes < int64_t(width * bytes * (separate ? 1 : 2))) {
    result = ImageReadResult::kCorrupt;
    return true;
  }
  ScopedPic out, alpha;
  std::vector<uint8_t> first, second;
  try {
    first.resize(size_t(lineBytes));
    if (separate)
      second.resize(size_t(lineBytes));
  } catch (const std::bad_alloc&) {
    result = ImageReadResult::kTooLarge;
    return true;
  }
  if (!CBxPicBufAPI::ReinitHeap(out.pic, int(width), int(height), 3, bits) ||
      !CBxPicBufAPI::ReinitHeap(alpha.pic, int(width), int(height), 1, bits)) {
    result = ImageReadResult::kTooLarge;
    return true;
  }
  threadTiffError = false;
  for (uint32_t y = 0; y < height; ++y) {
    if (tiff.readScanline(file.get(), first.data(), y, 0) < 0 ||
        (separate && tiff.readScanline(file.get(), second.data(), y, 1) < 0) || threadTiffError) {
      result = ImageReadResult::kCorrupt;
      return true;
    }
    uint8_t* p = out.pic.data + size_t(out.pic.stride) * y;
    uint8_t* a = alpha.pic.data + size_t(alpha.pic.stride) * y;
    const size_t step = separate ? 1 : 2;
    const size_t alphaOffset = separate ? 0 : 1;
    const uint8_t* alphaLine = separate ? second.data() : first.data();
    if (bits == 8) {
      GreyAlphaRow<uint8_t>(first.data(), alphaLine + alphaOffset, step, int(width),
                            photometric == kMinIsWhite, associated, p, a);
    } else {
      GreyAlphaRow<uint16_t>(reinterpret_cast<const uint16_t*>(first.data()),
                             reinterpret_cast<const uint16_t*>(alphaLine) + alphaOffset, step,
                             int(width), photometric == kMinIsWhite, associated,
                             reinterpret_cast<uint16_t*>(p), reinterpret_cast<uint16_t*>(a));
    }
  }
  CBxPicBufAPI::DoneHeap(picture);
  CBxPicBufAPI::DoneHeap(mask);
  picture = out.Release();
  mask = alpha.Release();
  result = ImageReadResult::kOk;
  return true;
}

// ---- Reading ---------------------------------------------------------------------------

// An uncompressed BMP whose pixel rows end before the file's header says they do.
// FreeImage reads such a file without complaint and leaves the missing rows blank.
bool BmpIsTruncated(const BmpLayout& layout, uint64_t fileSize) {
  // BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS store whole rows.
  if (layout.compression != 0 && layout.compression != 3 && layout.compression != 6)
    return false;
  if (layout.width <= 0 || layout.bitCount == 0)
    return false;
  const uint64_t rowBytes = ((uint64_t(layout.width) * layout.bitCount + 31) / 32) * 4;
  const uint64_t rows = uint64_t(layout.height < 0 ? -int64_t(layout.height) : layout.height);
  return uint64_t(layout.pixelOffset) + rowBytes * rows > fileSize;
}

// Reads the first `count` bytes of a file (fewer when it is shorter).
std::vector<uint8_t> ReadHead(const std::string& path, size_t count) {
  std::vector<uint8_t> head(count);
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(head.data()), std::streamsize(count));
  head.resize(size_t(std::max<std::streamsize>(file.gcount(), 0)));
  return head;
}

// A file held in memory for FreeImage, or none: then FreeImage reads the path.
class LoadSource {
 public:
  explicit LoadSource(const std::string& path) : path_(path) {}
  ~LoadSource() {
    if (memory_)
      FreeImage_CloseMemory(memory_);
  }
  LoadSource(const LoadSource&) = delete;
  LoadSource& operator=(const LoadSource&) = delete;
  // Takes the bytes to read from now on.
  void Hold(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    memory_ = FreeImage_OpenMemory(bytes_.data(), DWORD(bytes_.size()));
  }
  FIBITMAP* Load(FREE_IMAGE_FORMAT format, int flags) {
    if (!memory_)
      return FreeImage_Load(format, path_.c_str(), flags);
    FreeImage_SeekMemory(memory_, 0, SEEK_SET);
    return FreeImage_LoadFromMemory(format, memory_, flags);
  }

 private:
  const std::string& path_;
  std::vector<uint8_t> bytes_;
  FIMEMORY* memory_ = nullptr;
};

// A load that returned a bitmap but reported that the data ended early or could not
// be decoded. Other warnings (unknown tags, extraneous bytes) are harmless.
bool LoadWasCut(FREE_IMAGE_FORMAT format) {
  // libjpeg says "Premature end of JPEG file" when the data stops, and "Corrupt JPEG
  // data: premature end of data segment" when a marker (a restored end-of-image, or the
  // end of a frame whose header promises more rows) comes before the rows do.
  if (format == FIF_JPEG)
    return MessagesContain("Premature end") || MessagesContain("premature end");
  if (format == FIF_TIFF)
    return threadTiffError || MessagesContain("may be incomplete");
  return false;
}

// Why a file of a known format did not load, from what the image libraries said: a
// valid layout that they cannot decode is not supported, a decode that ran out of
// memory is too large for it, anything else is damage.
ImageReadResult FailureReason() {
  static const char* const kUndecodable[] = {
      "Unable to handle this format",  // FreeImage's TIFF reader: 12-bit samples and the like
      "Sorry, can not handle",         // libtiff
      "is not supported",              // libtiff: compression schemes
      "not implemented",
  };
  static const char* const kNoMemory[] = {
      "Memory allocation failed",
      "DIB allocation failed",
      "Insufficient memory",
      "Out of memory",
      "out of memory",
      "Cannot allocate",
      "Not enough memory",
  };
  for (const char* text : kNoMemory)
    if (MessagesContain(text))
      return ImageReadResult::kTooLarge;
  for (const char* text : kUndecodable)
    if (MessagesContain(text))
      return ImageReadResult::kUnsupportedLayout;
  return ImageReadResult::kCorrupt;
}

int LoadFlags(FREE_IMAGE_FORMAT format) {
  return format == FIF_JPEG ? JPEG_ACCURATE : 0;
}

bool IsRegularFile(const std::string& path, uint64_t* size) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  if (size)
    *size = uint64_t(st.st_size);
  return true;
}

// ---- Writing ---------------------------------------------------------------------------

// FreeImage writes through these, so that every failed write, flush and close of the
// temporary file is seen.
struct WriteTarget {
  FILE* file;
  bool failed;
  int error;              // errno of the first failed write, 0 if none
  bool (*interrupted)();  // polled at every write; may be null
  bool stopped;           // a write was refused because `interrupted` said so
};

unsigned DLL_CALLCONV WriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  WriteTarget* t = static_cast<WriteTarget*>(handle);
  if (t->interrupted && t->interrupted()) {
    t->failed = t->stopped = true;  // the image library gives up at the failed write
    return 0;
  }
  errno = 0;
  const size_t written = std::fwrite(buffer, size, count, t->file);
  if (written != count) {
    if (!t->failed)
      t->error = errno;
    t->failed = true;
  }
  return unsigned(written);
}

// The reason of a failed write, flush, sync or close, from its errno.
std::string WriteFailureReason(int error) {
  switch (error) {
    case ENOSPC:
      return "the disk is full";
#ifdef EDQUOT
    case EDQUOT:
      return "the disk quota is used up";
#endif
    case EFBIG:
      return "the file would be larger than this disk or the process's file-size limit allow";
    case EIO:
      return "the disk could not write the data (input/output error)";
    case 0:
      return "the disk refused the data";
    default:
      return std::string("the data could not be written: ") + std::strerror(error);
  }
}

unsigned DLL_CALLCONV ReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return unsigned(std::fread(buffer, size, count, static_cast<WriteTarget*>(handle)->file));
}

int DLL_CALLCONV SeekProc(fi_handle handle, long offset, int origin) {
  return std::fseek(static_cast<WriteTarget*>(handle)->file, offset, origin);
}

long DLL_CALLCONV TellProc(fi_handle handle) {
  return std::ftell(static_cast<WriteTarget*>(handle)->file);
}

#ifndef _WIN32
// The permissions of a new file: 0666 less the process's umask (read from /proc, since
// umask() can only be read by changing it).
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "Umask:") == 0)
      return mode_t(0666 & ~std::stoul(line.substr(6), nullptr, 8));
  }
  return 0644;
}
#endif

// Windows paths may separate their folders with either slash.
#ifdef _WIN32
constexpr const char* kSlashes = "/\\";
#else
constexpr const char* kSlashes = "/";
#endif

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSlashes);
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSlashes);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr const char* kTempSuffix = ".tmp-";  // then mkstemp's six characters

#ifndef _WIN32
// Removes the temporary files that earlier saves of the same target left behind when
// they were killed: files of this program's naming (".NAME.tmp-XXXXXX"), owned by this
// user, that no running save holds locked.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return;
  const std::string prefix = "." + name + kTempSuffix;
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    if (file.size() != prefix.size() + 6 || file.compare(0, prefix.size(), prefix) != 0)
      continue;
    const std::string path = folder + "/" + file;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}
#endif

// Writes the bitmap to a new temporary file beside the target and moves it over the
// target. Throws ImageWriteError; on any failure the temporary file is removed.
void WriteReplacing(FREE_IMAGE_FORMAT format,
                    FIBITMAP* bitmap,
                    const std::string& givenTarget,
                    int flags,
                    bool (*interrupted)()) {
  // Saving over a symbolic link replaces the file that it points to, not the link.
  std::string target = givenTarget;
#ifndef _WIN32
  struct stat link;
  if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
#endif
  std::string name = NameOf(target);
  if (name.empty())
    throw ImageWriteError("the file name is empty");
  if (name.size() > 200)
    name.resize(200);  // room for the suffix within NAME_MAX
#ifndef _WIN32
  RemoveStaleTemporaries(FolderOf(target), name);
#endif
  std::string temp = FolderOf(target) + "/." + name + kTempSuffix + "XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0)
    throw ImageWriteError("cannot create a file in the target folder");
#ifndef _WIN32
  flock(fd, LOCK_EX);  // marks the file as in use for RemoveStaleTemporaries
#endif

#ifndef _WIN32
  struct stat old;
  const mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  fchmod(fd, mode);
#endif
  WriteTarget out{fdopen(fd, "w+b"), false, 0, interrupted, false};
  if (!out.file) {
    close(fd);
    unlink(temp.c_str());
    throw ImageWriteError("cannot create a file in the target folder");
  }
  FreeImageIO io{ReadProc, WriteProc, SeekProc, TellProc};
  const bool saved = FreeImage_SaveToHandle(format, bitmap, &io, &out, flags) != FALSE;
  bool ok = saved && !out.failed;
  if (ok && std::fflush(out.file) != 0)
    ok = false, out.error = errno;
#ifdef _WIN32
  if (ok && _commit(fileno(out.file)) != 0)
#else
  if (ok && fsync(fileno(out.file)) != 0)
#endif
    ok = false, out.error = errno;
  if (std::fclose(out.file) != 0 && ok)
    ok = false, out.error = errno;
  const bool stop = out.stopped || (interrupted && interrupted());
  if (!ok || stop) {
    unlink(temp.c_str());
    if (stop)
      throw ImageWriteInterrupted();
    // A failed write of the disk is the reason, also when the image library then
    // gave up; otherwise the library could not encode the picture.
    throw ImageWriteError(out.failed || saved ? WriteFailureReason(out.error)
                                              : "the image library could not write the file");
  }
#ifdef _WIN32
  const bool replaced = ReplaceWithFile(temp, target);
#else
  const bool replaced = std::rename(temp.c_str(), target.c_str()) == 0;
#endif
  if (!replaced) {
    unlink(temp.c_str());
    throw ImageWriteError("cannot replace the target file");
  }
}

// Copies the metadata and ICC profile of the file at `path` into `bitmap`, which holds a
// picture of `comp` components. False when the file cannot be read for them any more.
bool CopyMetadataFrom(const std::string& path, FIBITMAP* bitmap, uint32_t comp) {
  if (!IsRegularFile(path, nullptr))
    return false;
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  if (format == FIF_UNKNOWN)
    format = FreeImage_GetFIFFromFilename(path.c_str());
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
    return false;
  if (format == FIF_BMP)
    return true;  // BMP files hold neither metadata nor a profile that FreeImage reads
  // The header is enough where the format allows it: metadata and profile come with it.
  const int flags =
      LoadFlags(format) | (FreeImage_FIFSupportsNoPixels(format) ? FIF_LOAD_NOPIXELS : 0);
  ScopedBitmap opened(FreeImage_Load(format, path.c_str(), flags));
  if (!opened.get())
    return false;
  FreeImage_CloneMetadata(bitmap, opened.get());
  // The profile only describes the new file's samples when its colour space is theirs:
  // FreeImage turns CMYK files into RGB pictures while reading, and a CMYK profile on
  // RGB samples shows wrong colours (and PNG refuses it).
  const FIICCPROFILE* profile = FreeImage_GetICCProfile(opened.get());
  const char* space = comp == 1 ? "GRAY" : "RGB ";
  if (profile && profile->data && profile->size >= 20 &&
      std::memcmp(static_cast<const uint8_t*>(profile->data) + 16, space, 4) == 0)
    FreeImage_CreateICCProfile(bitmap, profile->data, long(profile->size));
  return true;
}

bool IsWritableFormat(int format) {
  return format >= 0 && format < FreeImage_GetFIFCount() && format != FIF_GIF &&
         FreeImage_FIFSupportsWriting(FREE_IMAGE_FORMAT(format));
}

bool FormatTakes(FREE_IMAGE_FORMAT format, FREE_IMAGE_TYPE type, unsigned bpp) {
  if (!FreeImage_FIFSupportsExportType(format, type))
    return false;
  return type != FIT_BITMAP || FreeImage_FIFSupportsExportBPP(format, int(bpp));
}

// Whether `format` keeps an alpha channel for a 3-component picture of `bpc` bits.
bool FormatTakesAlpha(FREE_IMAGE_FORMAT format, uint32_t bpc) {
  if (format == FIF_JPEG)
    return false;  // accepts 32 bits only as CMYK
  return bpc == 8 ? FormatTakes(format, FIT_BITMAP, 32) : FormatTakes(format, FIT_RGBA16, 64);
}

}  // namespace

// ---- Set-up ----------------------------------------------------------------------------

void InitImageIO() {
  FreeImage_Initialise(FALSE);  // counted: the shared library's own start-up holds one too
  EnsureSetup();
}

void DoneImageIO() {
  FreeImage_DeInitialise();
}

std::string LastImageIOMessages() {
  return threadMessages;
}

// ---- Reading ---------------------------------------------------------------------------

const char* ImageReadResultText(ImageReadResult result) {
  switch (result) {
    case ImageReadResult::kOk:
      return "read";
    case ImageReadResult::kCannotOpen:
      return "the file cannot be opened";
    case ImageReadResult::kNotAnImage:
      return "not an image, or an image format that cannot be read";
    case ImageReadResult::kTooLarge:
      return "the picture is too large for this machine's memory";
    case ImageReadResult::kCorrupt:
      return "the file is damaged or incomplete";
    case ImageReadResult::kUnsupportedLayout:
      return "the picture's layout or encoding is not supported (palette, CMYK, other than 8 or "
             "16 bits per sample, floating-point samples, or a compression that cannot be "
             "decoded)";
  }
  return "unknown result";
}

ImageReadResult ReadImageFile(const std::string& path, SBxPicBuf& picture, SBxPicBuf& mask) {
  EnsureSetup();
  ClearMessages();
  uint64_t fileSize = 0;
  if (!IsRegularFile(path, &fileSize))
    return ImageReadResult::kCannotOpen;
  if (FILE* probe = std::fopen(path.c_str(), "rb"))
    std::fclose(probe);
  else
    return ImageReadResult::kCannotOpen;
  if (fileSize == 0)
    return ImageReadResult::kNotAnImage;

  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  const bool bySignature = format != FIF_UNKNOWN;
  if (!bySignature)
    format = FreeImage_GetFIFFromFilename(path.c_str());
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
    return ImageReadResult::kNotAnImage;
  // A file that only its name calls an image and that does not load is not one.
  const ImageReadResult failed =
      bySignature ? ImageReadResult::kCorrupt : ImageReadResult::kNotAnImage;

  if (format == FIF_TIFF) {
    ImageReadResult own;
    if (ReadGreyAlphaTiff(path, picture, mask, own))
      return own;
    ClearMessages();  // what libtiff said about the file is said again below
  }
  const int flags = LoadFlags(format);
  LoadSource source(path);
  BmpLayout bmp;
  if (format == FIF_BMP) {
    const std::vector<uint8_t> head = ReadHead(path, 256);
    const BmpKind kind = InspectBmp(head.data(), head.size(), bmp);
    if (kind == BmpKind::kDamaged)
      return failed;
    if (kind == BmpKind::kUnsupported)
      return ImageReadResult::kUnsupportedLayout;
    if (kind == BmpKind::kShortForm) {
      // The whole file is held, rewritten, while FreeImage reads it.
      if (fileSize > AvailableMemoryBytes() || fileSize > 0xffffffffu)
        return ImageReadResult::kTooLarge;
      std::vector<uint8_t> file;
      try {
        file = ReadHead(path, size_t(fileSize));
      } catch (const std::bad_alloc&) {
        return ImageReadResult::kTooLarge;
      }
      if (file.size() != fileSize || !MakeShortFormBmp(file, bmp))
        return ImageReadResult::kCorrupt;
      source.Hold(std::move(file));
    }
  }
  const bool headerFirst = FreeImage_FIFSupportsNoPixels(format);
  if (headerFirst) {
    ScopedBitmap header(source.Load(format, flags | FIF_LOAD_NOPIXELS));
    if (!header.get())
      return bySignature ? FailureReason() : failed;
    if (!FitsInMemory(header.get(), false))
      return ImageReadResult::kTooLarge;
    // A TIFF of a layout that is refused anyway (1, 2 or 4 bits, odd sample counts)
    // is refused before its pixels are read: FreeImage's decoder of such files
    // stops the whole process on an assertion for some of them (24 one-bit samples
    // per pixel).
    if (format == FIF_TIFF && !HasWholeSamples(header.get()))
      return ImageReadResult::kUnsupportedLayout;
  }
  if (format == FIF_BMP && BmpIsTruncated(bmp, fileSize))
    return ImageReadResult::kCorrupt;
  threadTiffError = false;  // judge the full load by its own messages
  ScopedBitmap bitmap(source.Load(format, flags));
  if (!bitmap.get())
    return bySignature ? FailureReason() : failed;
  if (LoadWasCut(format))
    return ImageReadResult::kCorrupt;
  if (!headerFirst && !FitsInMemory(bitmap.get(), true))
    return ImageReadResult::kTooLarge;
  const ImageReadResult converted = ConvertFromBitmap(bitmap.get(), picture, mask);
  if (converted == ImageReadResult::kOk && format == FIF_BMP)
    SortBmpChannels(bmp, picture, mask);
  return converted;
}

// ---- Writing ---------------------------------------------------------------------------

int FormatFromFileName(const std::string& path) {
  EnsureSetup();
  const int format = FreeImage_GetFIFFromFilename(path.c_str());
  return IsWritableFormat(format) ? format : kFormatFromName;
}

bool FormatAcceptsPicture(int format, uint32_t comp, uint32_t bpc) {
  if (!IsWritableFormat(format) || (comp != 1 && comp != 3) || (bpc != 8 && bpc != 16))
    return false;
  const FREE_IMAGE_FORMAT fif = FREE_IMAGE_FORMAT(format);
  if (bpc == 8)
    return FormatTakes(fif, FIT_BITMAP, comp == 1 ? 8 : 24);
  return comp == 1 ? FormatTakes(fif, FIT_UINT16, 16) : FormatTakes(fif, FIT_RGB16, 48);
}

SaveOutcome SavePicture(const SBxPicBuf& picture,
                        const SBxPicBuf& mask,
                        const std::string& target,
                        const std::string& openedFile,
                        int format,
                        int jpegQuality,
                        bool (*interrupted)()) {
  EnsureSetup();
  ClearMessages();
  if (!picture.data || picture.width <= 0 || picture.height <= 0 ||
      (picture.comp != 1 && picture.comp != 3) || (picture.bpc != 8 && picture.bpc != 16))
    throw ImageReadError();
  const int fif = format == kFormatFromName ? FreeImage_GetFIFFromFilename(target.c_str()) : format;
  if (!IsWritableFormat(fif) || !FormatAcceptsPicture(fif, picture.comp, picture.bpc))
    throw UnsupportedImageFormat();

  SBxPicBuf noMask;
  CBxPicBufAPI::Init(noMask);
  const bool withMask =
      picture.comp == 3 && mask.data && FormatTakesAlpha(FREE_IMAGE_FORMAT(fif), picture.bpc);
  bool noMemory = false;
  ScopedBitmap bitmap(ConvertToBitmap(picture, withMask ? mask : noMask, &noMemory));
  if (!bitmap.get()) {
    if (noMemory)
      throw ImageWriteNoMemory();
    throw ImageReadError();
  }

  // PNG: zlib level 4 instead of the default 6 writes a photo about 3.5 times as fast
  // for a file about 6% larger (levels 1 to 3 cost 10 to 20% in size).
  constexpr int kPngDeflateLevel = 4;
  int flags = 0;
  if (fif == FIF_JPEG)
    flags = jpegQuality > 0 ? std::min(jpegQuality, 100) : 95;
  else if (fif == FIF_PNG)
    flags = kPngDeflateLevel;
  SaveOutcome outcome = SaveOutcome::kSaved;
  if (!openedFile.empty() && !CopyMetadataFrom(openedFile, bitmap.get(), picture.comp))
    outcome = SaveOutcome::kSavedWithoutMetadata;
  WriteReplacing(FREE_IMAGE_FORMAT(fif), bitmap.get(), target, flags, interrupted);
  return outcome;
}

SaveResult TrySavePicture(const SBxPicBuf& picture,
                          const SBxPicBuf& mask,
                          const std::string& target,
                          const std::string& openedFile,
                          int format,
                          int jpegQuality) noexcept {
  try {
    return SavePicture(picture, mask, target, openedFile, format, jpegQuality) ==
                   SaveOutcome::kSaved
               ? SaveResult::kSaved
               : SaveResult::kSavedWithoutMetadata;
  } catch (const UnsupportedImageFormat&) {
    return SaveResult::kUnsupportedFormat;
  } catch (const ImageReadError&) {
    return SaveResult::kBadPicture;
  } catch (...) {  // ImageWriteError, or no memory for a path or a message
    return SaveResult::kWriteFailed;
  }
}
