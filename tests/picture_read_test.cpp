// Reading image files into pictures: every layout the program accepts, every refusal,
// and damaged files of each format. Fixtures are made here with FreeImage or by hand.
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "picture/freeimage_bridge.h"
#include "picture/image_io.h"

namespace {

// The lambda runs once, on the first call, so the whole run shares one folder, and the process id
// in its name keeps parallel runs apart. The result ends in a slash, so callers append a file name
// directly.
std::string Folder() {
  static const std::string folder = [] {
    std::string f = ::testing::TempDir() + "tarnwick_read_" + std::to_string(getpid());
    mkdir(f.c_str(), 0755);
    return f + "/";
  }();
  return folder;
}

// Gives an empty vector when the file cannot be opened, so a helper that builds on it must have
// saved its source file first.
std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

// A size of 0 still creates the file, or empties an old one, which is how the empty-file case is
// made.
void WriteBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), std::streamsize(size));
}

// Saves a bitmap and unloads it; returns the path.
std::string Save(FIBITMAP* bitmap,
                 FREE_IMAGE_FORMAT format,
                 const std::string& name,
                 int flags = 0) {
  std::string path = Folder() + name;
  // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. After a
  // failed save the bitmap is therefore still unloaded and the path still returned.
  EXPECT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), flags)) << name;
  FreeImage_Unload(bitmap);
  return path;
}

// Pixel values that differ per channel and position: channel c of pixel (x, row y
// from the top) is Value(x, y, c).
unsigned Value(int x, int y, int c) {
  // The sum wraps at 256: Value(2, 1, 3) is 80 + 7 + 255 = 342, which becomes 86. The three
  // factors differ, so swapped channels, rows or columns show up as wrong samples.
  return unsigned(x * 40 + y * 7 + c * 85) & 0xff;
}

// An 8-bit bitmap of bpp 8, 24 or 32 holding Value (alpha = Value(..., 3)).
FIBITMAP* MakeBitmap8(unsigned bpp, int w = 5, int h = 4) {
  FIBITMAP* b = FreeImage_Allocate(w, h, int(bpp));
  const unsigned n = bpp / 8;
  for (int y = 0; y < h; ++y) {
    BYTE* line = FreeImage_GetScanLine(b, h - 1 - y);
    for (int x = 0; x < w; ++x) {
      if (n == 1) {
        line[x] = BYTE(Value(x, y, 0));
        continue;
      }
      // The FI_RGBA_ constants give the platform's byte order, so channel 0 is blue wherever
      // FreeImage puts it.
      line[x * n + FI_RGBA_BLUE] = BYTE(Value(x, y, 0));
      line[x * n + FI_RGBA_GREEN] = BYTE(Value(x, y, 1));
      line[x * n + FI_RGBA_RED] = BYTE(Value(x, y, 2));
      if (n == 4)
        line[x * n + FI_RGBA_ALPHA] = BYTE(Value(x, y, 3));
    }
  }
  return b;
}

// 16-bit values whose low byte matters too.
unsigned Value16(int x, int y, int c) {
  // Value16(2, 1, 3) is 86 * 256 + 9 = 22025. For the default 5 columns the low byte is at most 4
  // * 3 + 3 = 15, so nothing carries into the high byte, and a reader that drops or swaps the low
  // bytes is caught.
  return Value(x, y, c) * 256 + unsigned(x * 3 + c);
}

// A 16-bit bitmap (FIT_UINT16, FIT_RGB16 or FIT_RGBA16) holding Value16, with
// blue = channel 0 as in pictures.
FIBITMAP* MakeBitmap16(FREE_IMAGE_TYPE type, int w = 5, int h = 4) {
  const int bpp = type == FIT_UINT16 ? 16 : type == FIT_RGB16 ? 48 : 64;
  FIBITMAP* b = FreeImage_AllocateT(type, w, h, bpp);
  for (int y = 0; y < h; ++y) {
    BYTE* line = FreeImage_GetScanLine(b, h - 1 - y);
    for (int x = 0; x < w; ++x) {
      auto v = [&](int c) { return WORD(Value16(x, y, c)); };
      if (type == FIT_UINT16) {
        reinterpret_cast<WORD*>(line)[x] = v(0);
      } else if (type == FIT_RGB16) {
        FIRGB16& p = reinterpret_cast<FIRGB16*>(line)[x];
        p.blue = v(0), p.green = v(1), p.red = v(2);
      } else {
        FIRGBA16& p = reinterpret_cast<FIRGBA16*>(line)[x];
        p.blue = v(0), p.green = v(1), p.red = v(2), p.alpha = v(3);
      }
    }
  }
  return b;
}

// Owns the two output buffers of a read. They are initialised before the reader sees them and
// released by the destructor, which also runs when a failed ASSERT leaves the test early.
struct Pictures {
  SBxPicBuf picture, mask;
  Pictures() {
    CBxPicBufAPI::Init(picture);
    CBxPicBufAPI::Init(mask);
  }
  ~Pictures() {
    CBxPicBufAPI::DoneHeap(picture);
    CBxPicBufAPI::DoneHeap(mask);
  }
};

// The stride counts bytes and is applied before the cast, while the index within a row counts
// samples. For comp 3, x = 2 and c = 1 the index is 7: byte 7 at 8 bits, bytes 14 and 15 at 16
// bits.
unsigned Sample(const SBxPicBuf& b, int x, int y, int c) {
  const uint8_t* row = b.data + size_t(y) * b.stride;
  return b.bpc == 8 ? row[x * b.comp + c] : reinterpret_cast<const uint16_t*>(row)[x * b.comp + c];
}

}  // namespace

// Each accepted layout: the picture's shape, its samples in blue-green-red order and
// top-down rows, and the mask exactly when the file has alpha.
TEST(PictureRead, AcceptedLayoutsGiveTheFileSamples) {
  struct Case {
    const char* name;
    // A function instead of a finished bitmap, so that each bitmap is made just before Save, which
    // takes it over and unloads it.
    std::function<FIBITMAP*()> make;
    FREE_IMAGE_FORMAT format;
    uint32_t comp, bpc;
    bool mask;
  } cases[] = {
      {"rgb24.bmp", [] { return MakeBitmap8(24); }, FIF_BMP, 3, 8, false},
      {"rgba32.png", [] { return MakeBitmap8(32); }, FIF_PNG, 3, 8, true},
      {"grey8.png", [] { return MakeBitmap8(8); }, FIF_PNG, 1, 8, false},
      {"grey8.bmp", [] { return MakeBitmap8(8); }, FIF_BMP, 1, 8, false},
      {"rgb48.tif", [] { return MakeBitmap16(FIT_RGB16); }, FIF_TIFF, 3, 16, false},
      {"grey16.png", [] { return MakeBitmap16(FIT_UINT16); }, FIF_PNG, 1, 16, false},
      {"rgba64.png", [] { return MakeBitmap16(FIT_RGBA16); }, FIF_PNG, 3, 16, true},
      {"rgba64.tif", [] { return MakeBitmap16(FIT_RGBA16); }, FIF_TIFF, 3, 16, true},
  };
  for (const Case& c : cases) {
    const std::string path = Save(c.make(), c.format, c.name);
    // New buffers for each case, so a mask left by an alpha file cannot pass for the mask of the
    // next one.
    Pictures p;
    ASSERT_EQ(ReadImageFile(path, p.picture, p.mask), ImageReadResult::kOk)
        << c.name << LastImageIOMessages();
    EXPECT_EQ(p.picture.width, 5);
    EXPECT_EQ(p.picture.height, 4);
    EXPECT_EQ(p.picture.comp, c.comp) << c.name;
    EXPECT_EQ(p.picture.bpc, c.bpc) << c.name;
    EXPECT_EQ(p.mask.data != nullptr, c.mask) << c.name;
    // Channel 3 of the same formula is the alpha, so this one function serves both the colour
    // samples and the mask.
    auto expected = [&](int x, int y, int k) {
      return c.bpc == 8 ? Value(x, y, k) : Value16(x, y, k);
    };
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        for (uint32_t k = 0; k < c.comp; ++k)
          ASSERT_EQ(Sample(p.picture, x, y, int(k)), expected(x, y, int(k)))
              << c.name << " " << x << "," << y << " sample " << k;
        if (c.mask) {
          ASSERT_EQ(Sample(p.mask, x, y, 0), expected(x, y, 3)) << c.name;
        }
      }
  }
}

TEST(PictureRead, MinIsWhiteGreyIsReadAsTheGreyItShows) {
  FIBITMAP* b = MakeBitmap8(8);
  RGBQUAD* palette = FreeImage_GetPalette(b);
  for (int i = 0; i < 256; ++i)
    palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = BYTE(255 - i);
  // Guards the set-up: the reversed palette must be what FreeImage itself calls min-is-white, or
  // the test would exercise the plain grey path.
  ASSERT_EQ(FreeImage_GetColorType(b), FIC_MINISWHITE);
  SBxPicBuf picture, mask;
  CBxPicBufAPI::Init(picture);
  CBxPicBufAPI::Init(mask);
  ASSERT_EQ(ConvertFromBitmap(b, picture, mask), ImageReadResult::kOk);
  // The stored index at (2, 1) is 87 and palette entry 87 shows 255 - 87 = 168, so the reader has
  // to return 168 and not the raw index.
  EXPECT_EQ(Sample(picture, 2, 1, 0), 255 - Value(2, 1, 0));
  // ConvertFromBitmap leaves the bitmap with its caller, unlike Save, so it is unloaded here.
  FreeImage_Unload(b);
  CBxPicBufAPI::DoneHeap(picture);
}

TEST(PictureRead, RefusesLayoutsWithoutWholeSamplesOrWithPalettes) {
  struct Case {
    const char* name;
    std::function<FIBITMAP*()> make;
  } cases[] = {
      {"palette 8-bit",
       [] {
         FIBITMAP* b = FreeImage_Allocate(4, 4, 8);
         // FreeImage gives a new 8-bit bitmap a grey ramp as its palette. Changing a single entry
         // is enough to make it a colour palette, which has to be refused.
         FreeImage_GetPalette(b)[1].rgbRed = 200;  // no longer a grey ramp
         return b;
       }},
      {"1-bit", [] { return FreeImage_Allocate(4, 4, 1); }},
      {"4-bit", [] { return FreeImage_Allocate(4, 4, 4); }},
      {"16-bit 5-6-5",
       [] {
         // The fields of 5, 6 and 5 bits share two bytes, so no channel is a whole byte or word.
         return FreeImage_Allocate(4, 4, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK,
                                   FI16_565_BLUE_MASK);
       }},
      {"float", [] { return FreeImage_AllocateT(FIT_FLOAT, 4, 4, 32); }},
      {"uint32", [] { return FreeImage_AllocateT(FIT_UINT32, 4, 4, 32); }},
      {"int16", [] { return FreeImage_AllocateT(FIT_INT16, 4, 4, 16); }},
      {"rgb float", [] { return FreeImage_AllocateT(FIT_RGBF, 4, 4, 96); }},
  };
  for (const Case& c : cases) {
    FIBITMAP* b = c.make();
    ASSERT_NE(b, nullptr) << c.name;
    Pictures p;
    // The picture starts out with a buffer of its own, so that a refusal which freed or replaced
    // it would show in the pointer compared below.
    ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(p.picture, 2, 2, 1, 8));
    uint8_t* before = p.picture.data;
    EXPECT_EQ(ConvertFromBitmap(b, p.picture, p.mask), ImageReadResult::kUnsupportedLayout)
        << c.name;
    EXPECT_EQ(p.picture.data, before) << c.name;  // untouched
    FreeImage_Unload(b);
  }
  // The same through a file: a palette PNG.
  FIBITMAP* b = FreeImage_Allocate(4, 4, 8);
  // The palette has to survive saving and loading, and the answer must still be an unsupported
  // layout, not a damaged file.
  FreeImage_GetPalette(b)[1].rgbRed = 200;
  const std::string path = Save(b, FIF_PNG, "palette.png");
  Pictures p;
  EXPECT_EQ(ReadImageFile(path, p.picture, p.mask), ImageReadResult::kUnsupportedLayout);
}

TEST(PictureRead, FindsTheFormatBySignatureBeforeTheName) {
  // For JPEG the flags argument is the quality. Only the shape is checked afterwards, because JPEG
  // does not keep samples exactly.
  const std::string path = Save(MakeBitmap8(24, 16, 16), FIF_JPEG, "really_a_jpeg.png", 100);
  Pictures p;
  ASSERT_EQ(ReadImageFile(path, p.picture, p.mask), ImageReadResult::kOk);
  EXPECT_EQ(p.picture.comp, 3u);
  EXPECT_EQ(p.picture.width, 16);
}

TEST(PictureRead, ReadsNonAsciiFileNames) {
  // The name is UTF-8. The literal is split after \x9f because a hex escape takes in every hex
  // digit that follows, and the "e" of the name is one.
  const std::string path = Save(MakeBitmap8(24), FIF_PNG,
                                "Stra\xc3\x9f"
                                "e_\xe6\x97\xa5.png");
  Pictures p;
  EXPECT_EQ(ReadImageFile(path, p.picture, p.mask), ImageReadResult::kOk);
}

TEST(PictureRead, KeepsThePicturesOnFailureAndDropsAnOldMaskOnSuccess) {
  Pictures p;
  ASSERT_EQ(ReadImageFile(Save(MakeBitmap8(32), FIF_PNG, "alpha.png"), p.picture, p.mask),
            ImageReadResult::kOk);
  ASSERT_NE(p.mask.data, nullptr);
  // These copies only remember the data pointers for the comparison below. The buffers still
  // belong to p, so the copies are not released.
  const SBxPicBuf picture = p.picture, mask = p.mask;
  EXPECT_EQ(ReadImageFile(Folder() + "missing.png", p.picture, p.mask),
            ImageReadResult::kCannotOpen);
  EXPECT_EQ(p.picture.data, picture.data);
  EXPECT_EQ(p.mask.data, mask.data);
  // A 24-bit file has no alpha, so success must also clear the mask left by alpha.png. Otherwise
  // the new picture would be shown with the old transparency.
  ASSERT_EQ(ReadImageFile(Save(MakeBitmap8(24), FIF_BMP, "plain.bmp"), p.picture, p.mask),
            ImageReadResult::kOk);
  EXPECT_EQ(p.mask.data, nullptr);
  EXPECT_EQ(p.mask.width, 0);
}

namespace {

// The CRC that PNG chunks carry, computed bit by bit without a table. In the inner loop 0u - (crc
// & 1) is all ones when the low bit is set and 0 when it is not, so the polynomial is applied
// without a branch.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// PNG numbers have the high byte first: 200000 is 0x00030D40 and becomes 00 03 0D 40.
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// BMP numbers have the low byte first, so 200000 becomes 40 0D 03 00.
void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// A PNG signature and IHDR claiming width x height 16-bit RGBA, then a few bytes of
// an IDAT: the header is valid, the pixels are not there.
std::string HugePng() {
  std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  // The 25 bytes are the length (4), the type (4), the 13 data bytes and the CRC (4). Width
  // therefore sits at 8, height at 12 and the CRC at 21.
  uint8_t ihdr[25] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  PutBe32(ihdr + 8, 200000);
  PutBe32(ihdr + 12, 200000);
  ihdr[16] = 16, ihdr[17] = 6;  // bit depth, colour type RGBA
  // The CRC covers type and data, 4 + 13 = 17 bytes, but not the length. It must be computed after
  // the fields are set, or the header would count as damaged instead of too large.
  PutBe32(ihdr + 21, Crc32(ihdr + 4, 17));
  f.insert(f.end(), ihdr, ihdr + 25);
  const uint8_t idat[16] = {0, 0, 0, 4, 'I', 'D', 'A', 'T', 0x78, 0x9c, 0, 0, 0, 0, 0, 0};
  f.insert(f.end(), idat, idat + 16);
  std::string path = Folder() + "huge.png";
  WriteBytes(path, f.data(), f.size());
  return path;
}

// A BMP header claiming 100000 x 100000 24-bit pixels, with 100 bytes of them.
std::string HugeBmp() {
  // 154 bytes are the 14-byte file header, the 40-byte information header and 100 bytes of pixels.
  // The claimed image needs 300000 bytes a row, 30 GB in all. The file is also cut short, yet the
  // expected answer is kTooLarge, so size has to be judged before missing data.
  uint8_t f[154] = {'B', 'M'};
  PutLe32(f + 2, sizeof f);
  PutLe32(f + 10, 54);
  PutLe32(f + 14, 40);
  PutLe32(f + 18, 100000);
  PutLe32(f + 22, 100000);
  f[26] = 1, f[28] = 24;
  std::string path = Folder() + "huge.bmp";
  WriteBytes(path, f, sizeof f);
  return path;
}

std::string Truncated(const std::string& path, double fraction, const std::string& name) {
  std::vector<char> bytes = ReadBytes(path);
  std::string out = Folder() + name;
  // The length is rounded down. The fraction must lie between 0 and 1, since a larger one would
  // read past the end of the vector.
  WriteBytes(out, bytes.data(), size_t(bytes.size() * fraction));
  return out;
}

// A JPEG cut short with its end-of-image marker put back, as repair tools leave it.
std::string CutWithEndMarker(const std::string& path, double fraction, const std::string& name) {
  std::vector<char> bytes = ReadBytes(path);
  bytes.resize(size_t(bytes.size() * fraction));
  // FF D9 makes the file look properly finished, so the damage can be noticed only from the image
  // data that is missing before it.
  bytes.push_back(char(0xFF));
  bytes.push_back(char(0xD9));
  const std::string out = Folder() + name;
  WriteBytes(out, bytes.data(), bytes.size());
  return out;
}

// A JPEG whose frame header claims `extra` more rows than its data holds.
std::string TallerFrame(const std::string& path, int extra, const std::string& name) {
  std::vector<char> bytes = ReadBytes(path);
  // Walks the segments after the two-byte start marker. Each has FF, a marker byte and a
  // big-endian length that counts itself but not the marker, hence the step of 2 + length. The
  // bound keeps the reads up to i + 6 inside the file. Without a frame header the file is written
  // out unchanged.
  for (size_t i = 2; i + 9 < bytes.size();) {
    const uint8_t marker = uint8_t(bytes[i + 1]);
    const size_t length = size_t(uint8_t(bytes[i + 2])) << 8 | uint8_t(bytes[i + 3]);
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      // The row count follows the length and one precision byte, high byte first. For good.jpg
      // with extra = 64 it goes from 48 to 112.
      const int rows = (uint8_t(bytes[i + 5]) << 8 | uint8_t(bytes[i + 6])) + extra;
      bytes[i + 5] = char(rows >> 8), bytes[i + 6] = char(rows);
      break;
    }
    i += 2 + length;
  }
  const std::string out = Folder() + name;
  WriteBytes(out, bytes.data(), bytes.size());
  return out;
}

std::string Flipped(const std::string& path, const std::string& name) {
  std::vector<char> bytes = ReadBytes(path);
  // Changes up to 64 bytes from a third of the way in. The XOR value is not 0, so each of these
  // bytes really changes, while the file length stays the same and gives no hint of the damage.
  for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64 && i < bytes.size(); ++i)
    bytes[i] ^= 0x5a;
  std::string out = Folder() + name;
  WriteBytes(out, bytes.data(), bytes.size());
  return out;
}

}  // namespace

// Damaged, empty, foreign and oversized files are refused with a reason, quietly.
TEST(PictureRead, RefusesBadFilesWithAReason) {
  const std::string jpeg = Save(MakeBitmap8(24, 64, 48), FIF_JPEG, "good.jpg", 90);
  const std::string png = Save(MakeBitmap8(24, 64, 48), FIF_PNG, "good.png");
  const std::string tiff = Save(MakeBitmap8(24, 64, 48), FIF_TIFF, "good.tif");
  const std::string bmp = Save(MakeBitmap8(24, 64, 48), FIF_BMP, "good.bmp");
  WriteBytes(Folder() + "empty.png", "", 0);
  WriteBytes(Folder() + "notes.txt", "just some text\n", 15);
  WriteBytes(Folder() + "notes.png", "just some text\n", 15);
  // On Linux a folder can be opened for reading and fails only when read, so a successful open
  // alone does not prove that there is a file.
  mkdir((Folder() + "folder.png").c_str(), 0755);
  struct Case {
    std::string path;
    ImageReadResult expected;
  } cases[] = {
      {Folder() + "missing.png", ImageReadResult::kCannotOpen},
      {Folder() + "folder.png", ImageReadResult::kCannotOpen},
      {Folder() + "empty.png", ImageReadResult::kNotAnImage},
      {Folder() + "notes.txt", ImageReadResult::kNotAnImage},
      {Folder() + "notes.png", ImageReadResult::kNotAnImage},
      {Truncated(jpeg, 0.5, "cut.jpg"), ImageReadResult::kCorrupt},
      {Truncated(jpeg, 0.02, "stub.jpg"), ImageReadResult::kCorrupt},
      {CutWithEndMarker(jpeg, 0.6, "cut_with_end.jpg"), ImageReadResult::kCorrupt},
      {TallerFrame(jpeg, 64, "taller_frame.jpg"), ImageReadResult::kCorrupt},
      {Truncated(png, 0.5, "cut.png"), ImageReadResult::kCorrupt},
      {Flipped(png, "flipped.png"), ImageReadResult::kCorrupt},
      {Truncated(tiff, 0.5, "cut.tif"), ImageReadResult::kCorrupt},
      {Truncated(bmp, 0.5, "cut.bmp"), ImageReadResult::kCorrupt},
      {Truncated(bmp, 0.1, "header_only.bmp"), ImageReadResult::kCorrupt},
      {HugeBmp(), ImageReadResult::kTooLarge},
      {HugePng(), ImageReadResult::kTooLarge},
  };
  for (const Case& c : cases) {
    Pictures p;
    ::testing::internal::CaptureStderr();
    const ImageReadResult got = ReadImageFile(c.path, p.picture, p.mask);
    // Image libraries tend to print their own warnings to stderr. Capturing around the read alone
    // proves that the reader keeps them quiet, and ending the capture here lets later test
    // messages through.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(int(got), int(c.expected)) << c.path << ": " << ImageReadResultText(got);
    EXPECT_EQ(p.picture.data, nullptr) << c.path;
    EXPECT_EQ(printed, "") << c.path;
  }
}

namespace {

// A hand-made BMP of 5 x 4 pixels holding Value: `header` bytes of information header
// (12..124), `bits` 8 (grey palette), 24 or 32, and for 32 bits the byte of each
// pixel that holds blue, green, red and alpha (-1: no alpha). `masks` writes bit-field
// masks (BI_BITFIELDS) instead of BI_RGB; `alpha` gives the alpha bytes, or 0 for
// every pixel when false.
struct BmpSpec {
  const char* name;
  uint32_t header, bits;
  bool masks;
  int blue, green, red, alphaByte;
  bool alpha;
  uint32_t compression = 0xffffffff;  // set: written as this compression instead
};

std::string MakeBmp(const BmpSpec& s) {
  const int w = 5, h = 4;
  // BMP rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes of which 15 are used.
  const uint32_t rowBytes = ((w * s.bits + 31) / 32) * 4;
  const uint32_t tableBytes = s.bits == 8 ? 256 * 4 : 0;
  // After a 40-byte header the three masks are an extra block of 12 bytes. Longer headers hold
  // them inside, at the same file position 54, so the mask code below serves both.
  const uint32_t maskBytes = s.masks && s.header == 40 ? 12 : 0;
  // For v5_grey8.bmp this is 14 + 124 + 0 + 1024 = 1162, for bitfields40_32.bmp 14 + 40 + 12 = 66.
  const uint32_t offset = 14 + s.header + maskBytes + tableBytes;
  std::vector<uint8_t> f(offset + rowBytes * h, 0);
  f[0] = 'B', f[1] = 'M';
  PutLe32(&f[2], uint32_t(f.size()));
  PutLe32(&f[10], offset);
  PutLe32(&f[14], s.header);
  PutLe32(&f[18], w);
  PutLe32(&f[22], h);
  f[26] = 1, f[28] = uint8_t(s.bits);
  // An explicit compression wins. Otherwise it is 3 (bit fields) with masks and 0 (plain) without.
  PutLe32(&f[30], s.compression != 0xffffffff ? s.compression : s.masks ? 3 : 0);
  if (s.masks) {
    // The file order of the masks is red, green, blue, alpha. Byte 2 gives 0xFF << 16 =
    // 0x00FF0000, and -1 gives an empty mask. A 40-byte header has no place for the fourth, as
    // position 66 is already pixel data.
    const int bytes[4] = {s.red, s.green, s.blue, s.alphaByte};
    for (int i = 0; i < (s.header >= 56 ? 4 : 3); ++i)
      PutLe32(&f[54 + 4 * i], bytes[i] < 0 ? 0 : 0xFFu << (8 * bytes[i]));
  }
  for (uint32_t i = 0; i < tableBytes / 4; ++i)
    f[14 + s.header + 4 * i] = f[15 + s.header + 4 * i] = f[16 + s.header + 4 * i] = uint8_t(i);
  for (int y = 0; y < h; ++y) {
    // A positive height means that the bottom row comes first in the file.
    uint8_t* row = &f[offset + rowBytes * (h - 1 - y)];
    for (int x = 0; x < w; ++x) {
      if (s.bits == 8) {
        row[x] = uint8_t(Value(x, y, 0));
        continue;
      }
      uint8_t* p = row + x * (s.bits / 8);
      p[s.blue] = uint8_t(Value(x, y, 0));
      p[s.green] = uint8_t(Value(x, y, 1));
      p[s.red] = uint8_t(Value(x, y, 2));
      if (s.bits == 32 && s.alphaByte >= 0)
        p[s.alphaByte] = s.alpha ? uint8_t(Value(x, y, 3)) : 0;
    }
  }
  const std::string path = Folder() + s.name;
  WriteBytes(path, f.data(), f.size());
  return path;
}

}  // namespace

// BMP headers of every version that image tools write, with their masks and alpha: a
// file without alpha, or whose alpha is 0 everywhere (XRGB), is opaque.
TEST(PictureRead, BmpHeadersOfEveryVersionGiveTheirColoursAndAlpha) {
  const BmpSpec cases[] = {
      {"v5_24.bmp", 124, 24, false, 0, 1, 2, -1, false},
      {"v5_32_alpha.bmp", 124, 32, true, 0, 1, 2, 3, true},
      {"v4_32_abgr.bmp", 108, 32, true, 2, 1, 0, 3, true},
      {"v3_32_alpha_first.bmp", 56, 32, true, 1, 2, 3, 0, true},
      {"v5_32_no_alpha_mask.bmp", 124, 32, true, 0, 1, 2, -1, false},
      {"v5_32_zero_alpha.bmp", 124, 32, true, 0, 1, 2, 3, false},
      {"xrgb.bmp", 40, 32, false, 0, 1, 2, 3, false},
      {"argb_plain.bmp", 40, 32, false, 0, 1, 2, 3, true},
      {"bitfields40_32.bmp", 40, 32, true, 2, 1, 0, 3, true},  // 40 bytes: no alpha mask
      {"v5_grey8.bmp", 124, 8, false, 0, 0, 0, -1, false},
  };
  for (const BmpSpec& s : cases) {
    const std::string path = MakeBmp(s);
    Pictures p;
    ASSERT_EQ(ReadImageFile(path, p.picture, p.mask), ImageReadResult::kOk)
        << s.name << " " << LastImageIOMessages();
    const bool grey = s.bits == 8;
    // Alpha is expected only where the header can declare it or where no masks are used. So
    // argb_plain.bmp has a mask, while bitfields40_32.bmp is opaque although its fourth bytes are
    // not 0.
    const bool alpha = s.bits == 32 && s.alpha && (s.header >= 56 || !s.masks);
    EXPECT_EQ(p.picture.comp, grey ? 1u : 3u) << s.name;
    EXPECT_EQ(p.mask.data != nullptr, alpha) << s.name;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        for (uint32_t k = 0; k < p.picture.comp; ++k)
          ASSERT_EQ(Sample(p.picture, x, y, int(k)), Value(x, y, int(k)))
              << s.name << " " << x << "," << y << " sample " << k;
        if (alpha) {
          ASSERT_EQ(Sample(p.mask, x, y, 0), Value(x, y, 3)) << s.name;
        }
      }
  }
}

// Valid BMPs whose compression FreeImage cannot decode are "not supported", not
// damaged; so are 32-bit fields other than whole bytes.
TEST(PictureRead, BmpCompressionsThatCannotBeDecodedAreNotSupported) {
  // The same compression number means different things by header size: 4 is JPEG in a 124-byte
  // header but RLE24 in the 64-byte OS/2 one. The pixels are plain filler, since the refusal
  // should come from the header.
  BmpSpec jpegInside{"v5_jpeg.bmp", 124, 24, false, 0, 1, 2, -1, false, 4};
  BmpSpec pngInside{"v4_png.bmp", 108, 24, false, 0, 1, 2, -1, false, 5};
  BmpSpec rle24{"os2_rle24.bmp", 64, 24, false, 0, 1, 2, -1, false, 4};
  BmpSpec huffman{"os2_huffman.bmp", 64, 24, false, 0, 1, 2, -1, false, 3};
  for (const BmpSpec& s : {jpegInside, pngInside, rle24, huffman}) {
    Pictures p;
    EXPECT_EQ(int(ReadImageFile(MakeBmp(s), p.picture, p.mask)),
              int(ImageReadResult::kUnsupportedLayout))
        << s.name;
  }
  // 10-bit fields in a 32-bit pixel.
  BmpSpec wide{"v5_1010102.bmp", 124, 32, true, 0, 1, 2, 3, true};
  std::string path = MakeBmp(wide);
  std::vector<char> bytes = ReadBytes(path);
  // Replaces the red mask, the first one at position 54, by bits 20 to 29. Those ten bits straddle
  // two bytes, so red can no longer be picked out as a whole byte.
  PutLe32(reinterpret_cast<uint8_t*>(&bytes[54]), 0x3FF00000);
  WriteBytes(path, bytes.data(), bytes.size());
  Pictures p;
  EXPECT_EQ(int(ReadImageFile(path, p.picture, p.mask)), int(ImageReadResult::kUnsupportedLayout));
}

namespace {

// A hand-made uncompressed little-endian TIFF of one strip: w x h pixels of `samples`
// samples of `bits` bits (8, 12 packed, or 16), photometric 0 (min is white), 1 (min
// is black) or 2 (RGB), with an extra-samples tag of `extra` (0 unspecified, 1
// associated, 2 unassociated alpha; -1 none). Sample s of pixel (x, y) is
// sampleValue(x, y, s).
std::string MakeTiff(const std::string& name,
                     int w,
                     int h,
                     int samples,
                     int bits,
                     int photometric,
                     int extra,
                     const std::function<unsigned(int, int, int)>& sampleValue) {
  std::vector<uint8_t> data;
  uint64_t bitBuffer = 0;
  int bitCount = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int s = 0; s < samples; ++s) {
        const unsigned v = sampleValue(x, y, s);
        if (bits == 16) {
          data.push_back(uint8_t(v)), data.push_back(uint8_t(v >> 8));
        } else if (bits == 8) {
          data.push_back(uint8_t(v));
        } else {
          // Packs samples high bits first: 0xABC and 0xDEF come out as AB, CD, EF. The buffer is
          // never cleared, because the cast to a byte drops the older bits above.
          bitBuffer = bitBuffer << bits | (v & ((1u << bits) - 1)), bitCount += bits;
          while (bitCount >= 8)
            data.push_back(uint8_t(bitBuffer >> (bitCount - 8))), bitCount -= 8;
        }
      }
    // Five 12-bit samples are 60 bits: seven bytes and 4 bits left over. These move to the top of
    // an eighth byte, so that the next row starts on a new one.
    if (bitCount > 0)  // rows end on a byte
      data.push_back(uint8_t(bitBuffer << (8 - bitCount))), bitCount = 0;
  }
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  // TIFF wants the entries in ascending tag order, so tag 338 can simply be appended. The pixel
  // data must be complete by now because its size is entry 279. The zeros of 258 and 273 are
  // filled in during writing.
  std::vector<Entry> entries = {{256, 4, 1, uint32_t(w)},           {257, 4, 1, uint32_t(h)},
                                {258, 3, uint32_t(samples), 0},     {259, 3, 1, 1},
                                {262, 3, 1, uint32_t(photometric)}, {273, 4, 1, 0},
                                {277, 3, 1, uint32_t(samples)},     {278, 4, 1, uint32_t(h)},
                                {279, 4, 1, uint32_t(data.size())}, {284, 3, 1, 1}};
  if (extra >= 0)
    entries.push_back({338, 3, 1, uint32_t(extra)});
  // A count of 2 bytes, 12 for each entry and a 4-byte link. Ten entries take 126 bytes, which
  // puts the bit depths at 134 and, for three samples, the pixels at 140.
  const uint32_t ifdBytes = 2 + 12 * uint32_t(entries.size()) + 4;
  const uint32_t bitsAt = 8 + ifdBytes, dataAt = bitsAt + 2 * uint32_t(samples);
  std::vector<uint8_t> f = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](uint32_t v) { f.push_back(uint8_t(v)), f.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xffff), put16(v >> 16); };
  put16(uint32_t(entries.size()));
  for (const Entry& e : entries) {
    put16(e.tag), put16(e.type), put32(e.count);
    // A value of up to four bytes is stored in the entry itself. Two 16-bit depths just fit, but
    // three do not and need an offset to the list.
    if (e.tag == 258 && samples > 2) {
      put32(bitsAt);
    } else if (e.tag == 258) {
      put16(uint32_t(bits)), put16(samples == 2 ? uint32_t(bits) : 0);
    } else if (e.tag == 273) {
      put32(dataAt);
    } else if (e.type == 3) {
      put16(e.value), put16(0);
    } else {
      put32(e.value);
    }
  }
  put32(0);
  // Written even when the depths are already inside the entry, because dataAt counts this list.
  // Skipping it would shift the pixels.
  for (int s = 0; s < samples; ++s)
    put16(uint32_t(bits));
  f.insert(f.end(), data.begin(), data.end());
  const std::string path = Folder() + name;
  WriteBytes(path, f.data(), f.size());
  return path;
}

}  // namespace

// A grey TIFF with alpha keeps its depth, as the same data in PNG does: a colour
// picture of grey samples and the alpha as the mask, in 8 and 16 bits.
TEST(PictureRead, GreyTiffWithAlphaKeepsItsDepthAndAlpha) {
  struct Case {
    const char* name;
    int bits, photometric, extra;
  } cases[] = {
      {"grey_alpha16.tif", 16, 1, 2},
      {"grey_alpha8.tif", 8, 1, 2},
      {"grey_alpha16_unspecified.tif", 16, 1, 0},
      {"white_alpha16.tif", 16, 0, 2},
      {"grey_alpha16_premultiplied.tif", 16, 1, 1},
  };
  for (const Case& c : cases) {
    const unsigned top = c.bits == 16 ? 65535 : 255;
    auto grey = [&](int x, int y) { return c.bits == 16 ? Value16(x, y, 0) : Value(x, y, 0); };
    // Stays close to opaque: at (4, 3) it is 255 - 39 = 216, or 65535 - 39 * 257 = 55512 in 16
    // bits. Dividing a premultiplied grey by it therefore loses little.
    auto alpha = [&](int x, int y) { return top - unsigned(x * 9 + y) * (top / 255); };
    const std::string path = MakeTiff(c.name, 5, 4, 2, c.bits, c.photometric, c.extra,
                                      [&](int x, int y, int s) -> unsigned {
                                        if (s == 1)
                                          return alpha(x, y);
                                        unsigned g = grey(x, y);
                                        if (c.extra == 1)  // stored premultiplied
                                          g = unsigned((uint64_t(g) * alpha(x, y) + top / 2) / top);
                                        // Min-is-white data is stored inverted, so the reader has
                                        // to invert it back to give the same grey as the other
                                        // cases.
                                        return c.photometric == 0 ? top - g : g;
                                      });
    Pictures p;
    ASSERT_EQ(ReadImageFile(path, p.picture, p.mask), ImageReadResult::kOk)
        << c.name << " " << LastImageIOMessages();
    EXPECT_EQ(p.picture.comp, 3u) << c.name;
    EXPECT_EQ(p.picture.bpc, uint32_t(c.bits)) << c.name;
    ASSERT_NE(p.mask.data, nullptr) << c.name;
    EXPECT_EQ(p.mask.bpc, uint32_t(c.bits)) << c.name;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        // Premultiplied grey was rounded when stored and cannot be recovered exactly, so it may be
        // off by one 8-bit step: 1 in 8 bits, 257 in 16. The other cases must match exactly.
        for (int k = 0; k < 3; ++k)
          ASSERT_NEAR(double(Sample(p.picture, x, y, k)), double(grey(x, y)),
                      c.extra == 1 ? top / 255.0 : 0)
              << c.name << " " << x << "," << y;
        ASSERT_EQ(Sample(p.mask, x, y, 0), alpha(x, y)) << c.name;
      }
  }
  // Samples of 12 bits are a valid layout that cannot be decoded: not supported.
  for (const int samples : {1, 3}) {
    // The largest sample is 4 * 300 + 3 * 7 + 2 = 1223, well within 12 bits, so packing cuts
    // nothing off and the depth alone is the reason for refusal.
    const std::string path = MakeTiff(
        "deep12_" + std::to_string(samples) + ".tif", 5, 4, samples, 12, samples == 1 ? 1 : 2, -1,
        [](int x, int y, int s) { return unsigned(x * 300 + y * 7 + s); });
    Pictures p;
    EXPECT_EQ(int(ReadImageFile(path, p.picture, p.mask)), int(ImageReadResult::kUnsupportedLayout))
        << samples << " " << LastImageIOMessages();
  }
}
