// File writing benchmark on a 20-megapixel colour photo (5472 x 3648: the sample photo,
// mirrored out to that size so that every pixel is photo content).
//
// Prints, as medians of several runs measured in this one process:
//  - SavePicture's PNG, JPEG (quality 90), TIFF and BMP writes: time and file size;
//  - the PNG as FreeImage writes it with its default zlib level (the program's PNG
//    before it chose a faster level): time and size, and the size ratio;
//  - ImageMagick's default PNG write of the same picture (`convert in.ppm out.png`,
//    less the time of `convert in.ppm out.ppm`, which reads the same input), timed in
//    turns with ours, and the ratio ours / ImageMagick.
//
// Usage: bench_write [PHOTO] [--runs N]      (RUNS in the environment also sets N)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "picture/freeimage_bridge.h"
#include "picture/image_io.h"
#include "picture/picbuf.h"

namespace {

constexpr int kWidth = 5472, kHeight = 3648;
// ImageMagick itself, not a wrapper that may stand first in PATH.
constexpr const char* kConvert = "/usr/bin/convert";

std::string DefaultPhoto() {
  std::string here = __FILE__;
  here = here.substr(0, here.find_last_of('/') + 1);
  return here + "../samples/seeding_by_Clements_Engelhardt.jpg";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double FileMegabytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size / 1e6 : 0;
}

// Index into 0..n-1 that mirrors at both ends: 0 1 .. n-1 n-1 .. 1 0 0 1 ...
int Mirror(int i, int n) {
  i %= 2 * n;
  return i < n ? i : 2 * n - 1 - i;
}

bool WritePpm(const SBxPicBuf& pic, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << pic.width << " " << pic.height << "\n255\n";
  std::vector<char> row(size_t(pic.width) * 3);
  for (int y = 0; y < pic.height; ++y) {
    const uint8_t* s = pic.data + size_t(pic.stride) * y;
    for (int x = 0; x < pic.width; ++x) {
      row[x * 3] = char(s[x * 3 + 2]), row[x * 3 + 1] = char(s[x * 3 + 1]);
      row[x * 3 + 2] = char(s[x * 3]);
    }
    out.write(row.data(), std::streamsize(row.size()));
  }
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string photo = DefaultPhoto();
  const char* runsText = std::getenv("RUNS");
  int runs = runsText ? std::max(1, std::atoi(runsText)) : 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      photo = argv[i];
  }
  InitImageIO();
  ScopedPic sourcePic, maskPic, picturePic, nonePic;
  SBxPicBuf& source = sourcePic.pic;
  SBxPicBuf& mask = maskPic.pic;
  SBxPicBuf& picture = picturePic.pic;
  SBxPicBuf& none = nonePic.pic;
  if (ReadImageFile(photo, source, mask) != ImageReadResult::kOk || source.comp != 3 ||
      !CBxPicBufAPI::ReinitHeap(picture, kWidth, kHeight, 3, 8)) {
    std::fprintf(stderr, "bench_write: cannot read the colour photo %s\n", photo.c_str());
    return 1;
  }
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* s = source.data + size_t(source.stride) * Mirror(y, source.height);
    uint8_t* d = picture.data + size_t(picture.stride) * y;
    for (int x = 0; x < kWidth; ++x)
      std::memcpy(d + 3 * x, s + 3 * Mirror(x, source.width), 3);
  }
  CBxPicBufAPI::DoneHeap(source);

  char folder[] = "/tmp/bench-write-XXXXXX";
  if (!mkdtemp(folder))
    return 1;
  const std::string dir = folder;
  std::printf("bench_write: %d x %d colour photo (%.1f MP), medians of %d runs\n", kWidth, kHeight,
              kWidth * kHeight / 1e6, runs);

  double ourPng = 0, ourPngSize = 0;  // of the first loop
  const struct {
    const char* name;
    const char* file;
  } formats[] = {
      {"PNG", "out.png"}, {"JPEG q90", "out.jpg"}, {"TIFF", "out.tif"}, {"BMP", "out.bmp"}};
  for (const auto& f : formats) {
    const std::string path = dir + "/" + f.file;
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
      times.push_back(Seconds([&] {
        if (TrySavePicture(picture, none, path, "", kFormatFromName, 90) != SaveResult::kSaved)
          std::fprintf(stderr, "bench_write: %s failed\n", f.name);
      }));
    std::printf("  SavePicture %-9s %6.2f s  %6.1f MB\n", f.name, Median(times),
                FileMegabytes(path));
    if (f.file == formats[0].file)
      ourPng = Median(times), ourPngSize = FileMegabytes(path);
  }

  // FreeImage's default PNG level, as the program wrote PNG before.
  {
    FIBITMAP* bitmap = ConvertToBitmap(picture, none);
    const std::string path = dir + "/default.png";
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
      times.push_back(Seconds([&] { FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0); }));
    FreeImage_Unload(bitmap);
    const double size = FileMegabytes(path);
    std::printf(
        "  PNG at FreeImage's default level %6.2f s  %6.1f MB   ours / default: "
        "time %.2f, size %.3f\n",
        Median(times), size, ourPng / Median(times), ourPngSize / size);
  }

  // ImageMagick's default PNG write of the same picture, in turns with ours so that
  // both see the same load on a shared machine.
  const std::string ppm = dir + "/in.ppm";
  if (WritePpm(picture, ppm) && access(kConvert, X_OK) == 0) {
    std::vector<double> ours, png, copy, ratios;
    for (int r = 0; r < runs; ++r) {
      ours.push_back(Seconds(
          [&] { TrySavePicture(picture, none, dir + "/turn.png", "", kFormatFromName, 90); }));
      png.push_back(Seconds([&] {
        if (std::system((std::string(kConvert) + " " + ppm + " " + dir + "/im.png").c_str()) != 0)
          std::fprintf(stderr, "bench_write: convert failed\n");
      }));
      copy.push_back(Seconds([&] {
        if (std::system((std::string(kConvert) + " " + ppm + " " + dir + "/im.ppm").c_str()) != 0)
          std::fprintf(stderr, "bench_write: convert failed\n");
      }));
      ratios.push_back(ours.back() / std::max(1e-3, png.back() - copy.back()));
    }
    const double write = std::max(1e-3, Median(png) - Median(copy));
    std::printf(
        "  ImageMagick PNG %6.2f s (%.2f s of it reading and writing PPM: PNG write "
        "%.2f s)  %6.1f MB\n",
        Median(png), Median(copy), write, FileMegabytes(dir + "/im.png"));
    std::printf(
        "  PNG write in turns: ours %.2f s, ImageMagick %.2f s; ours / ImageMagick: "
        "%.2f (median of the runs' ratios %.2f; against its whole command %.2f)\n",
        Median(ours), write, Median(ours) / write, Median(ratios), Median(ours) / Median(png));
  } else {
    std::printf("  (ImageMagick's convert not found: no reference)\n");
  }
  std::system(("rm -rf " + dir).c_str());
  DoneImageIO();
  return 0;
}
