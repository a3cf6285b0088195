// Writing pictures to image files: the bitmap layouts, formats and their refusals,
// metadata and colour profile carried over, and saves that fail without harm.
#include <FreeImage.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "picture/freeimage_bridge.h"
#include "picture/image_io.h"

namespace {

// The static local is built by the lambda on the first call and kept, so each test in one process
// shares one folder. The process id in its name keeps parallel runs apart, and the trailing slash
// lets callers append a file name directly. Files stay between tests, so a new test should pick
// names no other test uses.
std::string Folder() {
  static const std::string folder = [] {
    std::string f = ::testing::TempDir() + "tarnwick_write_" + std::to_string(getpid());
    mkdir(f.c_str(), 0755);
    return f + "/";
  }();
  return folder;
}

// A picture owned by the test, filled with distinct samples.
struct Pic {
  SBxPicBuf buf;
  // Init runs before anything else, because the destructor hands the buffer to DoneHeap even when
  // no samples were ever allocated. The default form serves both as "no mask" and as an empty
  // output for the readers.
  Pic() { CBxPicBufAPI::Init(buf); }
  Pic(int w, int h, uint32_t comp, uint32_t bpc, unsigned salt = 0) : Pic() {
    EXPECT_TRUE(CBxPicBufAPI::ReinitHeap(buf, w, h, comp, bpc));
    const size_t n = size_t(w) * h * comp;
    // The index counts samples, not bytes, and treats the rows as tightly packed. With 8 bits the
    // value wraps at 256: sample 20 is 20 * 13 = 260, stored as 4 when salt is 0. A different salt
    // gives a mask values that differ from those of its picture, so mixed-up channels show.
    for (size_t i = 0; i < n; ++i) {
      if (bpc == 8)
        buf.data[i] = uint8_t(i * 13 + salt);
      else
        reinterpret_cast<uint16_t*>(buf.data)[i] = uint16_t(i * 2713 + salt);
    }
  }
  ~Pic() { CBxPicBufAPI::DoneHeap(buf); }
  // A copy would share the heap buffer, and both destructors would then release it.
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;
};

bool SameSamples(const SBxPicBuf& a, const SBxPicBuf& b) {
  // The shape is compared first, and the short circuit keeps memcmp from running on buffers of
  // different sizes.
  return a.width == b.width && a.height == b.height && a.comp == b.comp && a.bpc == b.bpc &&
         std::memcmp(a.data, b.data, size_t(a.byteSize)) == 0;
}

// A file that cannot be opened gives an empty string, so a comparison with expected text fails
// instead of crashing.
std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteText(const std::string& path, const std::string& text) {
  // The stream is a temporary that is destroyed at the end of the statement, so the text is
  // flushed and the file closed before the function returns.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool Exists(const std::string& path) {
  // stat follows links, so a link whose target is gone counts as not existing.
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Names in the test folder that a save left behind as temporaries.
std::vector<std::string> Leftovers() {
  std::vector<std::string> names;
  if (DIR* d = opendir(Folder().c_str())) {
    // Only the test folder itself is listed, not its subfolders, so the temporaries placed on
    // purpose in "stale/" do not show up here. The names are copied into strings because readdir
    // may reuse its entry on the next call.
    while (dirent* e = readdir(d))
      if (std::strstr(e->d_name, ".tmp-"))
        names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Reads a saved file with FreeImage directly, so that these checks do not depend on the project's
// own reader. The type is taken from the file's content, not its name, and bitmap is null when
// loading fails, which callers test before using it.
struct Loaded {
  FIBITMAP* bitmap;
  explicit Loaded(const std::string& path)
      : bitmap(FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0)) {}
  ~Loaded() {
    if (bitmap)
      FreeImage_Unload(bitmap);
  }
};

// A minimal valid ICC profile (header and an empty tag table) for RGB data.
std::vector<uint8_t> MinimalIccProfile() {
  // 132 bytes are the 128-byte ICC header plus a four-byte tag count, left at zero. The size field
  // at the start is big-endian, so 132 goes into its last byte, index 3.
  std::vector<uint8_t> icc(132, 0);
  icc[3] = 132;
  icc[8] = 2, icc[9] = 0x10;
  std::memcpy(&icc[12], "mntr", 4);
  // Bytes 16 to 19 name the colour space of the data. The profile matching test overwrites just
  // these with "CMYK" or "GRAY" to get profiles for other pictures.
  std::memcpy(&icc[16], "RGB ", 4);
  std::memcpy(&icc[20], "XYZ ", 4);
  std::memcpy(&icc[36], "acsp", 4);
  const uint8_t d50[12] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
  std::memcpy(&icc[68], d50, 12);
  icc[100] = 7;  // a marker byte in the reserved area, to recognise this profile
  return icc;
}

// A JPEG holding a comment and the profile above: the "opened file" of a save.
std::string OpenedJpegWithMetadata(const std::string& name) {
  FIBITMAP* b = FreeImage_Allocate(16, 16, 24);
  const char comment[] = "taken at Tarnwick";
  FITAG* tag = FreeImage_CreateTag();
  FreeImage_SetTagKey(tag, "Comment");
  // For an ASCII tag the length in bytes and the count of items are the same. sizeof includes the
  // terminating zero, so both are 18 for this 17-character text.
  FreeImage_SetTagLength(tag, sizeof comment);
  FreeImage_SetTagCount(tag, sizeof comment);
  FreeImage_SetTagType(tag, FIDT_ASCII);
  FreeImage_SetTagValue(tag, comment);
  FreeImage_SetMetadata(FIMD_COMMENTS, b, "Comment", tag);
  // FreeImage_SetMetadata stores its own clone of the tag, so this one still has to be deleted
  // here.
  FreeImage_DeleteTag(tag);
  std::vector<uint8_t> icc = MinimalIccProfile();
  // FreeImage copies the profile bytes into the bitmap, so the local vector need not outlive this
  // call.
  FreeImage_CreateICCProfile(b, icc.data(), long(icc.size()));
  std::string path = Folder() + name;
  EXPECT_TRUE(FreeImage_Save(FIF_JPEG, b, path.c_str(), 90));
  FreeImage_Unload(b);
  return path;
}

// The tag still belongs to the bitmap, so it is not deleted here and its text is copied into the
// returned string. A bitmap without a comment gives an empty string.
std::string CommentOf(FIBITMAP* b) {
  FITAG* tag = nullptr;
  if (!FreeImage_GetMetadata(FIMD_COMMENTS, b, "Comment", &tag) || !tag)
    return "";
  return static_cast<const char*>(FreeImage_GetTagValue(tag));
}

}  // namespace

TEST(PictureWrite, BitmapLayoutFollowsPictureAndMask) {
  struct Case {
    uint32_t comp, bpc;
    bool mask;
    FREE_IMAGE_TYPE type;
    unsigned bpp;
  } cases[] = {
      {1, 8, false, FIT_BITMAP, 8}, {1, 16, false, FIT_UINT16, 16}, {3, 8, false, FIT_BITMAP, 24},
      {3, 8, true, FIT_BITMAP, 32}, {3, 16, false, FIT_RGB16, 48},  {3, 16, true, FIT_RGBA16, 64},
      {1, 8, true, FIT_BITMAP, 8},  // a mask goes only with colour
  };
  for (const Case& c : cases) {
    // The mask has the picture's depth and a salt of 99, so its first sample is 99 where the
    // picture's is 0. An empty buffer stands for "no mask".
    Pic picture(3, 2, c.comp, c.bpc), mask(3, 2, 1, c.bpc, 99), none;
    FIBITMAP* b = ConvertToBitmap(picture.buf, c.mask ? mask.buf : none.buf);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(FreeImage_GetImageType(b), c.type);
    EXPECT_EQ(FreeImage_GetBPP(b), c.bpp);
    if (c.bpc == 8 && c.comp == 1) {
      // An 8-bit bitmap has a palette, so grey must also be declared as running from black to
      // white; otherwise the same samples could mean an inverted picture.
      EXPECT_EQ(FreeImage_GetColorType(b), FIC_MINISBLACK);
    }
    // Back through the reader's converter: the same samples, the mask as alpha.
    Pic back, backMask;
    ASSERT_EQ(ConvertFromBitmap(b, back.buf, backMask.buf), ImageReadResult::kOk);
    EXPECT_TRUE(SameSamples(back.buf, picture.buf));
    // The grey case passes a mask too, but its bitmap stays at 8 bits and has no alpha to read
    // back, so the mask is compared only for colour.
    if (c.mask && c.comp == 3) {
      EXPECT_TRUE(SameSamples(backMask.buf, mask.buf));
    }
    FreeImage_Unload(b);
  }
  // The mask is 2 by 2 against a 3 by 2 picture. Both refusals return null instead of throwing, so
  // there is no bitmap to unload.
  Pic picture(3, 2, 3, 8), wrongMask(2, 2, 1, 8), empty;
  EXPECT_EQ(ConvertToBitmap(picture.buf, wrongMask.buf), nullptr);
  EXPECT_EQ(ConvertToBitmap(empty.buf, empty.buf), nullptr);
}

// Lossless formats give the picture and mask back exactly.
TEST(PictureWrite, LosslessFormatsRoundTrip) {
  struct Case {
    const char* name;
    uint32_t comp, bpc;
    bool mask;
  } cases[] = {
      {"grey8.bmp", 1, 8, false},  {"rgb8.bmp", 3, 8, false},   {"rgba8.bmp", 3, 8, true},
      {"grey8.png", 1, 8, false},  {"rgba8.png", 3, 8, true},   {"grey16.png", 1, 16, false},
      {"rgb16.png", 3, 16, false}, {"rgba16.png", 3, 16, true}, {"grey8.tif", 1, 8, false},
      {"rgb16.tif", 3, 16, false}, {"rgba16.tif", 3, 16, true}, {"GREY16.TIFF", 1, 16, false},
  };
  for (const Case& c : cases) {
    // A width of 7 makes row padding matter: an 8-bit RGB row has 21 bytes of samples, but a
    // FreeImage scan line is aligned to 4 bytes and takes 24. Copying the picture as one block
    // would shift each row after the first.
    Pic picture(7, 5, c.comp, c.bpc), mask(7, 5, 1, c.bpc, 5), none;
    const std::string path = Folder() + c.name;
    // The empty string says that there is no opened file to take metadata from, and the outcome is
    // then plain kSaved.
    ASSERT_EQ(SavePicture(picture.buf, c.mask ? mask.buf : none.buf, path, "", kFormatFromName, 0),
              SaveOutcome::kSaved)
        << c.name;
    Pic back, backMask;
    ASSERT_EQ(ReadImageFile(path, back.buf, backMask.buf), ImageReadResult::kOk) << c.name;
    EXPECT_TRUE(SameSamples(back.buf, picture.buf)) << c.name;
    // The reader must leave the mask buffer without data when the file has no alpha, so a mask may
    // appear only where one was saved.
    EXPECT_EQ(backMask.buf.data != nullptr, c.mask) << c.name;
    if (c.mask) {
      EXPECT_TRUE(SameSamples(backMask.buf, mask.buf)) << c.name;
    }
  }
  EXPECT_TRUE(Leftovers().empty());
}

TEST(PictureWrite, ExplicitFormatWinsOverTheName) {
  Pic picture(8, 8, 3, 8);
  // The name ends in ".bmp" and also contains ".TIF", while the format argument asks for TIFF. The
  // check below reads the file's signature, so the name cannot influence it.
  const std::string path = Folder() + "OUT.TIF.bmp";
  SavePicture(picture.buf, Pic().buf, path, "", kFormatTiff, 0);
  EXPECT_EQ(FreeImage_GetFileType(path.c_str(), 0), FIF_TIFF);
}

TEST(PictureWrite, JpegUsesTheQualityAndDropsTheMask) {
  Pic picture(64, 64, 3, 8), mask(64, 64, 1, 8), none;
  struct Case {
    const char* name;
    int quality;
  } cases[] = {
      {"q10.jpg", 10}, {"q95.jpg", 95}, {"q0.jpg", 0}, {"q150.jpg", 150}, {"q100.jpg", 100}};
  std::vector<size_t> sizes;
  for (const Case& c : cases) {
    const std::string path = Folder() + c.name;
    // A mask is passed each time and the save still succeeds. The 24 bits per pixel checked below
    // show that it was left out, not refused.
    ASSERT_EQ(SavePicture(picture.buf, mask.buf, path, "", kFormatFromName, c.quality),
              SaveOutcome::kSaved)
        << c.name;
    Loaded back(path);
    ASSERT_NE(back.bitmap, nullptr);
    EXPECT_EQ(FreeImage_GetBPP(back.bitmap), 24u);
    // Sizes are stored in the order of the cases, and the expectations below rely on those
    // positions. Equal sizes can stand for equal quality because the picture is the same in each
    // save.
    sizes.push_back(FileText(path).size());
  }
  EXPECT_LT(sizes[0], sizes[1]);  // 10 smaller than 95
  EXPECT_EQ(sizes[2], sizes[1]);  // 0 means 95
  EXPECT_EQ(sizes[3], sizes[4]);  // above 100 means 100
}

TEST(PictureWrite, RefusesFormatsThatCannotHoldThePicture) {
  // The cases below mix several reasons for refusal: 16-bit samples for BMP or JPEG, an explicit
  // JPEG format that overrides a fitting ".tif" name, an extension that is not supported or is
  // missing, and a format number that does not exist.
  Pic deep(4, 4, 3, 16), deepGrey(4, 4, 1, 16), colour(4, 4, 3, 8), none;
  struct Case {
    const SBxPicBuf* picture;
    const char* name;
    int format;
  } cases[] = {
      {&deep.buf, "deep.bmp", kFormatFromName},      {&deep.buf, "deep.jpg", kFormatFromName},
      {&deepGrey.buf, "deep.jpg", kFormatFromName},  {&deep.buf, "deep.tif", kFormatJpeg},
      {&colour.buf, "colour.gif", kFormatFromName},  {&colour.buf, "colour.xyz", kFormatFromName},
      {&colour.buf, "noextension", kFormatFromName}, {&colour.buf, "colour.png", 9999},
  };
  for (const Case& c : cases) {
    const std::string path = Folder() + c.name;
    EXPECT_THROW(SavePicture(*c.picture, none.buf, path, "", c.format, 0), UnsupportedImageFormat)
        << c.name;
    // The refusal must come before the target is created, so not even an empty file may exist.
    // TrySavePicture then reports the same refusal as a result code instead of an exception.
    EXPECT_FALSE(Exists(path)) << c.name;
    EXPECT_EQ(TrySavePicture(*c.picture, none.buf, path, "", c.format, 0),
              SaveResult::kUnsupportedFormat);
  }
  // A picture with no bitmap form, or a mask that does not fit it.
  Pic twoComp(4, 4, 2, 8), floats(4, 4, 1, 32), wrongMask(3, 4, 1, 8);
  // These pictures fail for what they are and not for the chosen format, so the exception is
  // ImageReadError and not UnsupportedImageFormat. TrySavePicture reports this kind as
  // kBadPicture.
  EXPECT_THROW(SavePicture(none.buf, none.buf, Folder() + "a.png", "", -1, 0), ImageReadError);
  EXPECT_THROW(SavePicture(twoComp.buf, none.buf, Folder() + "a.png", "", -1, 0), ImageReadError);
  EXPECT_THROW(SavePicture(floats.buf, none.buf, Folder() + "a.tif", "", -1, 0), ImageReadError);
  EXPECT_EQ(TrySavePicture(colour.buf, wrongMask.buf, Folder() + "a.png", "", -1, 0),
            SaveResult::kBadPicture);
  EXPECT_FALSE(Exists(Folder() + "a.png"));
}

TEST(PictureWrite, FormatQueriesForTheCommandLine) {
  // Case is ignored, and only the end of the last path component counts: "dir.x/a.jpeg" is JPEG in
  // spite of the dot in the folder name. kFormatFromName doubles as the answer for a name that
  // gives no supported format.
  struct Case {
    const char* name;
    int format;
  } cases[] = {{"a.bmp", kFormatBmp},      {"a.JPG", kFormatJpeg}, {"dir.x/a.jpeg", kFormatJpeg},
               {"a.png", kFormatPng},      {"a.tif", kFormatTiff}, {"a.TIFF", kFormatTiff},
               {"a.gif", kFormatFromName}, {"a", kFormatFromName}, {"a.txt", kFormatFromName}};
  for (const Case& c : cases)
    EXPECT_EQ(FormatFromFileName(c.name), c.format) << c.name;
  EXPECT_TRUE(FormatAcceptsPicture(kFormatPng, 3, 16));
  EXPECT_TRUE(FormatAcceptsPicture(kFormatTiff, 1, 16));
  EXPECT_FALSE(FormatAcceptsPicture(kFormatBmp, 3, 16));
  EXPECT_FALSE(FormatAcceptsPicture(kFormatJpeg, 1, 16));
  EXPECT_TRUE(FormatAcceptsPicture(kFormatJpeg, 1, 8));
  // kFormatFromName is not a format in itself, so it accepts no picture, not even plain 8-bit
  // colour. A caller has to resolve the name first.
  EXPECT_FALSE(FormatAcceptsPicture(kFormatFromName, 3, 8));
}

TEST(PictureWrite, CarriesMetadataAndProfileOfTheOpenedFile) {
  const std::string opened = OpenedJpegWithMetadata("opened.jpg");
  const std::vector<uint8_t> icc = MinimalIccProfile();
  Pic picture(16, 16, 3, 8), none;
  for (const char* name : {"with_metadata.jpg", "with_metadata.tif"}) {
    const std::string path = Folder() + name;
    ASSERT_EQ(SavePicture(picture.buf, none.buf, path, opened, kFormatFromName, 90),
              SaveOutcome::kSaved);
    Loaded back(path);
    ASSERT_NE(back.bitmap, nullptr);
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(back.bitmap);
    // The sizes must match before the bytes are compared, since memcmp reads as many bytes as the
    // expected profile has. ASSERT ends the test here if they differ.
    ASSERT_EQ(profile->size, long(icc.size())) << name;
    EXPECT_EQ(0, std::memcmp(profile->data, icc.data(), icc.size())) << name;
    // The comment is checked in the JPEG only; for TIFF this test requires just the profile.
    if (std::strstr(name, ".jpg")) {
      EXPECT_EQ(CommentOf(back.bitmap), "taken at Tarnwick");
    }
  }
}

TEST(PictureWrite, VanishedOpenedFileStillSavesAndSaysSo) {
  const std::string opened = OpenedJpegWithMetadata("gone.jpg");
  ASSERT_EQ(unlink(opened.c_str()), 0);
  Pic picture(16, 16, 3, 8), none;
  const std::string path = Folder() + "without_metadata.png";
  // A named opened file that cannot be read is not an error: the picture is saved and only the
  // outcome differs. This sets it apart from an empty name, which gives kSaved.
  EXPECT_EQ(SavePicture(picture.buf, none.buf, path, opened, kFormatFromName, 0),
            SaveOutcome::kSavedWithoutMetadata);
  Pic back, mask;
  ASSERT_EQ(ReadImageFile(path, back.buf, mask.buf), ImageReadResult::kOk);
  EXPECT_TRUE(SameSamples(back.buf, picture.buf));
  // A file that is no longer an image is the same case.
  WriteText(opened, "not a picture any more");
  EXPECT_EQ(TrySavePicture(picture.buf, none.buf, path, opened, kFormatFromName, 0),
            SaveResult::kSavedWithoutMetadata);
}

TEST(PictureWrite, FailedSaveLeavesTheTargetAndNoTemporary) {
  Pic picture(8, 8, 3, 8), wrongMask(3, 3, 1, 8), none;
  const std::string target = Folder() + "precious.png";
  // The old content is plain text, not an image, so any write to the target would show in the
  // comparison.
  WriteText(target, "the user's own file");
  // Refused before writing.
  EXPECT_THROW(SavePicture(picture.buf, wrongMask.buf, target, "", -1, 0), ImageReadError);
  EXPECT_EQ(FileText(target), "the user's own file");
  // Written, but the result cannot take the target's place (a folder of that name).
  const std::string folderTarget = Folder() + "taken.png";
  mkdir(folderTarget.c_str(), 0755);
  // A regular file cannot be renamed over a directory, so this save gets as far as a finished
  // temporary, which then has to be removed. The Leftovers check below covers this failure along
  // with the others.
  EXPECT_THROW(SavePicture(picture.buf, none.buf, folderTarget, "", -1, 0), ImageWriteError);
  struct stat st;
  ASSERT_EQ(stat(folderTarget.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // A folder that does not exist.
  EXPECT_EQ(TrySavePicture(picture.buf, none.buf, Folder() + "no/such/dir/a.png", "", -1, 0),
            SaveResult::kWriteFailed);
  EXPECT_TRUE(Leftovers().empty());
  // A successful save over the file replaces it.
  EXPECT_EQ(SavePicture(picture.buf, none.buf, target, "", -1, 0), SaveOutcome::kSaved);
  EXPECT_EQ(FreeImage_GetFileType(target.c_str(), 0), FIF_PNG);
}

TEST(PictureWrite, SavingOverALinkReplacesTheLinkedFile) {
  Pic picture(4, 4, 3, 8), none;
  const std::string real = Folder() + "real.png", link = Folder() + "link.png";
  WriteText(real, "old");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_EQ(SavePicture(picture.buf, none.buf, link, "", -1, 0), SaveOutcome::kSaved);
  struct stat st;
  // lstat looks at the link itself. stat would follow it and could not tell a kept link from one
  // replaced by a regular file.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(FreeImage_GetFileType(real.c_str(), 0), FIF_PNG);
}

TEST(PictureWrite, UnwritableFolderFailsCleanly) {
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string locked = Folder() + "locked";
  mkdir(locked.c_str(), 0755);
  WriteText(locked + "/old.png", "old");
  // Without write permission on the folder no entry can be created or replaced in it, though
  // old.png itself stays writable. The expected failure therefore shows that a save needs to
  // create a file beside its target.
  chmod(locked.c_str(), 0555);
  Pic picture(8, 8, 3, 8), none;
  EXPECT_THROW(SavePicture(picture.buf, none.buf, locked + "/old.png", "", -1, 0), ImageWriteError);
  EXPECT_EQ(FileText(locked + "/old.png"), "old");
  // Permissions are restored so that the folder can be changed or deleted later. The checks above
  // are EXPECT, not ASSERT, so a failure there still reaches this line.
  chmod(locked.c_str(), 0755);
}

TEST(PictureWrite, NewFilesGetUsualPermissionsAndReplacedFilesKeepTheirs) {
  Pic picture(4, 4, 1, 8), none;
  // The umask belongs to the whole process, so it is fixed for a predictable result and put back
  // at the end. With 022, the usual 0666 for new files becomes 0644.
  const mode_t mask = umask(022);
  const std::string fresh = Folder() + "fresh.png";
  SavePicture(picture.buf, none.buf, fresh, "", -1, 0);
  struct stat st;
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // 0600 differs from the 0644 that a new file gets under this umask, so the second save passes
  // only if it takes over the mode of the file it replaces.
  chmod(fresh.c_str(), 0600);
  SavePicture(picture.buf, none.buf, fresh, "", -1, 0);
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  umask(mask);
}

namespace {

// Interrupt callbacks for SavePicture: true from the n-th call on.
int interruptCalls = 0, interruptFrom = 0;
bool InterruptFromNthCall() {
  // The count is raised before the comparison, so the first call is number 1. With interruptFrom
  // at 3, calls 1 and 2 return false and call 3 and later ones return true.
  return ++interruptCalls >= interruptFrom;
}

}  // namespace

// An interrupt while the file is written, or just before it replaces the target, leaves
// the target as it was and no temporary file, in every format.
TEST(PictureWrite, InterruptedSaveLeavesTheTargetAndNoTemporary) {
  Pic picture(300, 200, 3, 8), none;
  for (const char* name : {"kept.png", "kept.tif", "kept.bmp", "kept.jpg"}) {
    const std::string target = Folder() + name;
    // 1 and 2 are call numbers, while 1000000 only selects the last call, whose number is counted
    // below. The case of 2 also requires that a save in each format asks at least twice.
    for (const int from : {1, 2, 1000000}) {
      WriteText(target, "the user's own file");
      // Count the calls of a whole save first, so that the last one (before the
      // replacement) can be the one that interrupts.
      interruptCalls = 0, interruptFrom = 1 << 30;
      const std::string scratch = Folder() + "count_" + name;
      // The scratch name keeps the extension, and picture and quality are the same, so this save
      // asks as often as the one to be interrupted.
      SavePicture(picture.buf, none.buf, scratch, "", kFormatFromName, 90, InterruptFromNthCall);
      unlink(scratch.c_str());
      // If the whole save asked 12 times, interruptFrom becomes 12 and only the final question is
      // answered with true.
      interruptFrom = from == 1000000 ? interruptCalls : from;
      // Without this reset the count would go on from the scratch save, and the interrupt would
      // come at the first call in all three cases.
      interruptCalls = 0;
      EXPECT_THROW(
          SavePicture(picture.buf, none.buf, target, "", kFormatFromName, 90, InterruptFromNthCall),
          ImageWriteInterrupted)
          << name << " " << from;
      EXPECT_EQ(FileText(target), "the user's own file") << name;
      EXPECT_TRUE(Leftovers().empty()) << name;
    }
  }
}

// Temporary files that killed saves of the same target left behind go with the next
// save; a temporary in use, another target's and other names stay.
TEST(PictureWrite, NextSaveRemovesStaleTemporariesOfItsTarget) {
  const std::string dir = Folder() + "stale/";
  mkdir(dir.c_str(), 0755);
  const std::string stale = dir + ".photo.png.tmp-Ab3xYz";
  const std::string inUse = dir + ".photo.png.tmp-Lock99";
  const std::string other = dir + ".other.png.tmp-Ab3xYz";
  // The suffix here has seven characters where the stale one has six, so matching the prefix alone
  // would delete this file wrongly.
  const std::string longer = dir + ".photo.png.tmp-Ab3xYz7";
  for (const std::string& path : {stale, inUse, other, longer})
    WriteText(path, "partial");
  const int held = open(inUse.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the open file description, so it also conflicts with a second open of
  // the file in the same process. The test can therefore play the part of another running save,
  // and must hold the lock until SavePicture has returned.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  Pic picture(16, 16, 3, 8), none;
  EXPECT_EQ(SavePicture(picture.buf, none.buf, dir + "photo.png", "", kFormatFromName, 0),
            SaveOutcome::kSaved);
  close(held);
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(inUse));
  EXPECT_TRUE(Exists(other));
  EXPECT_TRUE(Exists(longer));
}

// A CMYK JPEG is read as RGB; its CMYK profile does not describe the saved samples and
// is left out, so that PNG saves and viewers show the right colours. A profile of the
// samples' own colour space is carried.
TEST(PictureWrite, ProfileIsCarriedOnlyWhenItsColourSpaceMatches) {
  std::vector<uint8_t> cmykProfile = MinimalIccProfile();
  std::memcpy(&cmykProfile[16], "CMYK", 4);
  std::memcpy(&cmykProfile[12], "prtr", 4);
  FIBITMAP* cmyk = FreeImage_Allocate(64, 48, 32);
  for (int y = 0; y < 48; ++y) {
    BYTE* line = FreeImage_GetScanLine(cmyk, y);
    for (int x = 0; x < 64 * 4; ++x)
      line[x] = BYTE(x * 3 + y);
  }
  FIICCPROFILE* attached =
      FreeImage_CreateICCProfile(cmyk, cmykProfile.data(), long(cmykProfile.size()));
  // FreeImage treats a 32-bit bitmap as CMYK only when its profile has this flag; otherwise the
  // fourth channel counts as alpha. It has to be set before the save.
  attached->flags |= FIICC_COLOR_IS_CMYK;
  const std::string opened = Folder() + "cmyk.jpg";
  ASSERT_TRUE(FreeImage_Save(FIF_JPEG, cmyk, opened.c_str(), 90));
  FreeImage_Unload(cmyk);

  {
    Loaded source(opened);
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(source.bitmap);
    // This proves that the opened file really carries the CMYK profile, as its absence from the
    // saved files would mean nothing otherwise. At least 20 bytes are needed to read the colour
    // space at 16 to 19.
    ASSERT_TRUE(profile && profile->size >= 20);
    ASSERT_EQ(std::memcmp(static_cast<const char*>(profile->data) + 16, "CMYK", 4), 0);
  }
  Pic picture, mask;
  ASSERT_EQ(ReadImageFile(opened, picture.buf, mask.buf), ImageReadResult::kOk);
  ASSERT_EQ(picture.buf.comp, 3u);
  for (const char* name : {"from_cmyk.png", "from_cmyk.tif", "from_cmyk.jpg"}) {
    const std::string path = Folder() + name;
    // A profile left out for its colour space does not count as lost metadata, so the outcome is
    // still kSaved.
    ASSERT_EQ(SavePicture(picture.buf, mask.buf, path, opened, kFormatFromName, 90),
              SaveOutcome::kSaved)
        << name;
    Loaded back(path);
    ASSERT_NE(back.bitmap, nullptr) << name;
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(back.bitmap);
    // A missing profile may appear as a null pointer or as a profile of size zero, and both are
    // accepted.
    EXPECT_TRUE(!profile || profile->size == 0) << name;
  }
  // The same picture saved as grey keeps a grey profile, and colour an RGB one.
  std::vector<uint8_t> greyProfile = MinimalIccProfile();
  std::memcpy(&greyProfile[16], "GRAY", 4);
  FIBITMAP* grey = FreeImage_Allocate(16, 16, 8);
  FreeImage_CreateICCProfile(grey, greyProfile.data(), long(greyProfile.size()));
  const std::string greyOpened = Folder() + "grey_profiled.tif";
  ASSERT_TRUE(FreeImage_Save(FIF_TIFF, grey, greyOpened.c_str(), 0));
  FreeImage_Unload(grey);
  Pic greyPicture(16, 16, 1, 8), colourPicture(16, 16, 3, 8), none;
  const std::string greyOut = Folder() + "grey_out.tif", colourOut = Folder() + "colour_out.tif";
  ASSERT_EQ(SavePicture(greyPicture.buf, none.buf, greyOut, greyOpened, kFormatFromName, 0),
            SaveOutcome::kSaved);
  // The opened file is the same as for the grey save, so only the picture's colour space differs:
  // the grey profile must stay with the grey picture and be left out of the colour one.
  ASSERT_EQ(SavePicture(colourPicture.buf, none.buf, colourOut, greyOpened, kFormatFromName, 0),
            SaveOutcome::kSaved);
  Loaded greyBack(greyOut), colourBack(colourOut);
  const FIICCPROFILE* kept = FreeImage_GetICCProfile(greyBack.bitmap);
  ASSERT_TRUE(kept && kept->size == long(greyProfile.size()));
  EXPECT_EQ(0, std::memcmp(kept->data, greyProfile.data(), greyProfile.size()));
  const FIICCPROFILE* dropped = FreeImage_GetICCProfile(colourBack.bitmap);
  EXPECT_TRUE(!dropped || dropped->size == 0);
}
