// Files that the fuzz targets found to crash the reader, read again as the program
// reads them: each must come back with its refusal, not stop the process. The fuzz
// runs replay every file of tests/fuzz/regressions/ as well (scripts/fuzz.sh).
#include <gtest/gtest.h>

#include <string>

#include "picture/image_io.h"
#include "picture/picbuf.h"

namespace {

const std::string kRegressions = std::string(TARNWICK_SAMPLES_DIR) + "/../tests/fuzz/regressions/";

TEST(FuzzRegressions, ReaderRefusesTheFilesThatOnceStoppedIt) {
  const struct {
    const char* file;
    ImageReadResult expected;
  } cases[] = {
      // A TIFF of 24 one-bit samples per pixel: FreeImage's decoder stopped the
      // process on an assertion; its layout is refused from the header now.
      {"reader/tiff_24_one_bit_samples.tif", ImageReadResult::kUnsupportedLayout},
  };
  for (const auto& c : cases) {
    ScopedPic picture, mask;
    EXPECT_EQ(ReadImageFile(kRegressions + c.file, picture.pic, mask.pic), c.expected) << c.file;
    EXPECT_EQ(picture.pic.data, nullptr) << c.file;
  }
}

}  // namespace
