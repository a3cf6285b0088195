// Benchmark of the suggested settings on synthetic blurs of the sample photos.
//
// Every case is a 312 x 312 crop of a sample photo (grey or colour), blurred with a
// PSF of the engine's own (out of focus at a level from 4 to 40, or a motion path),
// given Gaussian noise of 0, 1, 2 or 4 levels out of 255 and rounded to 8 bits. For
// each case it measures, as PSNR against the sharp crop (dB, all samples):
//   - the blurred input itself;
//   - the grid best: every level near the true one (true -3 .. true +3; the true PSF
//     for a motion case), both methods, every power and noise setting;
//   - the suggestion (what --auto runs): settings chosen from the blurred case alone;
//   - the default settings (level 12, Progressive, Medium) for comparison;
//   - scikit-image's Richardson-Lucy at 14 iterations with the true PSF, when a file
//     of its figures is given (scripts/bench-suggest.sh computes it).
// and the time of the suggestion. It prints the table and the goal figures.
//
// Usage:
//   bench_suggest --write DIR      write the cases (blurred, sharp, PSF) into DIR
//   bench_suggest --levels         only the suggested level against the true one
//   bench_suggest --settings       per case: the suggested level, the noise estimate,
//                                  the input's PSNR and that of every setting at the
//                                  suggested level (for tuning the settings rule)
//   bench_suggest [--reference FILE] [--only N] [--time PHOTO]
//                                  run the cases; FILE holds "case psnr" lines;
//                                  --time also times the suggestion on PHOTO (median
//                                  of 5 runs).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/deblur_params.h"
#include "engine/deblur_run.h"
#include "engine/psf.h"
#include "engine/spectral.h"
#include "engine/suggest.h"
#include "engine/tiling.h"
#include "picture/image_io.h"
#include "picture/picbuf.h"

#ifndef TARNWICK_SAMPLES_DIR
#define TARNWICK_SAMPLES_DIR "samples"
#endif

namespace {

constexpr int kCaseSide = 312;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct CaseRecipe {
  std::string photo;            // file in samples/
  int halve;                    // 1: the photo as it is; 2: averaged down by 2 first
  int cx, cy;                   // centre of the crop in the (halved) photo
  int level;                    // out of focus level, or 0 for motion
  std::vector<PathPoint> path;  // motion path (relative points)
  double noise;                 // Gaussian noise, levels out of 255
};

std::vector<CaseRecipe> Cases() {
  const std::string cam = "camera.png", astro = "astronaut.png",
                    big = "seeding_by_Clements_Engelhardt.jpg";
  struct Place {
    std::string photo;
    int halve, cx, cy;
  };
  const std::vector<Place> places = {
      {cam, 1, 256, 256}, {astro, 1, 256, 200}, {big, 2, 950, 430},
      {big, 2, 700, 500}, {astro, 1, 300, 330}, {big, 2, 600, 400},
  };
  const int levels[] = {4, 8, 12, 20, 30, 40};
  const double noises[] = {0, 1, 2, 4};
  std::vector<CaseRecipe> cases;
  int k = 0;
  for (int level : levels) {
    for (double noise : noises) {
      const Place& p = places[size_t(k++) % places.size()];
      cases.push_back({p.photo, p.halve, p.cx, p.cy, level, {}, noise});
    }
  }
  // Motion: a straight shake, a diagonal one, a curved one and a hook.
  const std::vector<std::vector<PathPoint>> paths = {
      {{0, 0, false}, {12, 0, false}},
      {{0, 0, false}, {9, 7, false}},
      {{0, 0, false}, {6, 5, false}, {14, 4, false}},
      {{0, 0, false}, {4, 9, false}, {10, 11, false}, {13, 6, false}},
  };
  const double motionNoise[] = {0, 1, 2, 4};
  for (size_t i = 0; i < paths.size(); ++i) {
    const Place& p = places[(i + 1) % places.size()];
    cases.push_back({p.photo, p.halve, p.cx, p.cy, 0, paths[i], motionNoise[i]});
  }
  return cases;
}

struct Case {
  CaseRecipe recipe;
  ScopedPic sharp, blurred, psf;
};

template <class T>
T* PicRow(const SBxPicBuf& buf, int y) {
  return reinterpret_cast<T*>(buf.data + size_t(buf.stride) * size_t(y));
}

int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n)
    p <<= 1;
  return p;
}

// The photo, averaged down by `halve` in each direction.
bool LoadPhoto(const std::string& name, int halve, SBxPicBuf& out) {
  ScopedPic pic, mask;
  if (ReadImageFile(std::string(TARNWICK_SAMPLES_DIR) + "/" + name, pic.pic, mask.pic) !=
      ImageReadResult::kOk)
    return false;
  if (pic.pic.bpc != 8 && !CBxPicBufAPI::ConvertBpcComp(pic.pic, 8, pic.pic.comp))
    return false;
  const int w = pic.pic.width / halve, h = pic.pic.height / halve, comp = int(pic.pic.comp);
  if (!CBxPicBufAPI::ReinitHeap(out, w, h, uint32_t(comp), 8))
    return false;
  for (int y = 0; y < h; ++y) {
    uint8_t* o = PicRow<uint8_t>(out, y);
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < comp; ++c) {
        int sum = 0;
        for (int dy = 0; dy < halve; ++dy)
          for (int dx = 0; dx < halve; ++dx)
            sum += PicRow<uint8_t>(pic.pic, y * halve + dy)[(x * halve + dx) * comp + c];
        o[x * comp + c] = uint8_t((sum + halve * halve / 2) / (halve * halve));
      }
    }
  }
  return true;
}

// Blurs every component of `src` (w + 2 margin square) with the PSF and keeps the
// centre, with noise of `sigma` levels and rounding to 8 bits.
void BlurCase(const SBxPicBuf& src,
              int margin,
              const SBxPicBuf& psf,
              double sigma,
              unsigned rngStart,
              SBxPicBuf& out) {
  const int w = src.width, h = src.height, comp = int(src.comp);
  const FrameLayout l =
      MakeFrameLayout(PowerOfTwoAtLeast(w + psf.width), PowerOfTwoAtLeast(h + psf.height));
  const SpectralTransform t = GetSpectralTransform(l.nx, l.ny, PlanEffort::kQuick);
  FrameArray a(l), p(l);
  PlacePsf(l, p.get(), psf);
  const double psfSum = SumArray(l, p.get());
  ForwardFft(t, p.get());
  const int side = w - 2 * margin;
  CBxPicBufAPI::ReinitHeap(out, side, side, uint32_t(comp), 8);
  std::mt19937 rng(rngStart);
  std::normal_distribution<double> gauss(0.0, 1.0);
  for (int c = 0; c < comp; ++c) {
    FillArray(l, a.get(), 0.0f);
    for (int y = 0; y < h; ++y) {
      float* row = l.Row(a.get(), y);
      for (int x = 0; x < w; ++x)
        row[x] = PicRow<uint8_t>(src, y)[x * comp + c];
    }
    ForwardFft(t, a.get());
    MulSpectrum(l, a.get(), p.get());
    InverseFft(t, a.get());
    const double scale = 1.0 / (double(l.nx) * l.ny * psfSum);
    for (int y = 0; y < side; ++y) {
      const float* row = l.Row(a.get(), y + margin);
      for (int x = 0; x < side; ++x) {
        double v = row[x + margin] * scale + sigma * gauss(rng);
        v = std::min(255.0, std::max(0.0, std::round(v)));
        PicRow<uint8_t>(out, y)[x * comp + c] = uint8_t(v);
      }
    }
  }
}

bool MakeCase(const CaseRecipe& recipe, int index, Case& c) {
  c.recipe = recipe;
  ScopedPic photo;
  if (!LoadPhoto(recipe.photo, recipe.halve, photo.pic))
    return false;
  const uint8_t built = recipe.level > 0
                            ? BuildDefocusPsf(c.psf.pic, DefocusSmoothing(recipe.level))
                            : BuildMotionPsf(c.psf.pic, recipe.path.data(),
                                             uint32_t(recipe.path.size()), kMotionRunSmoothing);
  if (built != kDeblurDone)
    return false;
  const int margin = 96;
  const int side = kCaseSide + 2 * margin;
  const int left = std::clamp(recipe.cx - side / 2, 0, photo.pic.width - side);
  const int top = std::clamp(recipe.cy - side / 2, 0, photo.pic.height - side);
  ScopedPic crop;
  CBxPicBufAPI::ReinitHeap(crop.pic, side, side, photo.pic.comp, 8);
  CBxPicBufAPI::Copy(crop.pic, photo.pic, {left, top, left + side, top + side});
  CBxPicBufAPI::ReinitHeap(c.sharp.pic, kCaseSide, kCaseSide, photo.pic.comp, 8);
  CBxPicBufAPI::Copy(c.sharp.pic, crop.pic,
                     {margin, margin, margin + kCaseSide, margin + kCaseSide});
  BlurCase(crop.pic, margin, c.psf.pic, recipe.noise, 1000u + unsigned(index), c.blurred.pic);
  return true;
}

double Psnr(const SBxPicBuf& a, const SBxPicBuf& b) {
  double sum = 0;
  long n = 0;
  for (int y = 0; y < a.height; ++y) {
    const uint8_t* ra = PicRow<uint8_t>(a, y);
    const uint8_t* rb = PicRow<uint8_t>(b, y);
    for (int x = 0; x < a.width * int(a.comp); ++x) {
      const double d = double(ra[x]) - rb[x];
      sum += d * d;
      ++n;
    }
  }
  const double mse = sum / double(n);
  return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// PSNR of one run with these settings and this PSF.
double RunPsnr(const Case& c, const SBxPicBuf& psf, int method, int power, int noise, bool motion) {
  deblurParams.method = method;
  deblurParams.powerIndex = power;
  deblurParams.noiseIndex = noise;
  deblurParams.motionMode = motion;
  deblurParams.ownPsf = false;
  CBxPicBufAPI::ReinitHeap(deblurParams.psf, psf);
  CBxPicBufAPI::Copy(deblurParams.psf, psf);
  ScopedPic out;
  CBxPicBufAPI::ReinitHeap(out.pic, c.blurred.pic);
  if (RunDeblur(out.pic, c.blurred.pic) != kDeblurDone)
    return -1;
  return Psnr(out.pic, c.sharp.pic);
}

struct Setting {
  int level, method, power, noise;
};

const char* kMethods[] = {"P", "S"};
const char* kPowers[] = {"lo", "me", "hi"};
const char* kNoises[] = {"cl", "me", "no"};

std::string SettingText(const Setting& s, bool motion) {
  char text[64];
  if (motion) {
    std::snprintf(text, sizeof text, "%s %s %s", kMethods[s.method], kPowers[s.power],
                  s.method ? kNoises[s.noise] : "--");
  } else {
    std::snprintf(text, sizeof text, "%2d %s %s %s", s.level, kMethods[s.method], kPowers[s.power],
                  s.method ? kNoises[s.noise] : "--");
  }
  return text;
}

// Best PSNR over the grid, and where it was.
double GridBest(const Case& c, Setting& best) {
  const bool motion = c.recipe.level == 0;
  double top = -1;
  std::vector<int> levels;
  if (motion) {
    levels.push_back(0);
  } else {
    for (int l = c.recipe.level - 3; l <= c.recipe.level + 3; ++l)
      if (l >= 1 && l <= 50)
        levels.push_back(l);
  }
  ScopedPic psf;
  for (int level : levels) {
    if (motion) {
      CBxPicBufAPI::ReinitHeap(psf.pic, c.psf.pic);
      CBxPicBufAPI::Copy(psf.pic, c.psf.pic);
    } else {
      BuildDefocusPsf(psf.pic, DefocusSmoothing(level));
    }
    for (int method = 0; method < 2; ++method) {
      for (int power = 0; power < 3; ++power) {
        for (int noise = 0; noise < (method ? 3 : 1); ++noise) {
          const double v = RunPsnr(c, psf.pic, method, power, method ? noise : 1, motion);
          if (v > top) {
            top = v;
            best = {level, method, power, method ? noise : 1};
          }
        }
      }
    }
  }
  return top;
}

std::map<int, double> ReadReference(const std::string& path) {
  std::map<int, double> ref;
  std::ifstream in(path);
  int index;
  double value;
  while (in >> index >> value)
    ref[index] = value;
  return ref;
}

bool WriteCases(const std::string& dir) {
  InitImageIO();
  const std::vector<CaseRecipe> specs = Cases();
  for (size_t i = 0; i < specs.size(); ++i) {
    Case c;
    if (!MakeCase(specs[i], int(i), c)) {
      std::fprintf(stderr, "bench_suggest: cannot make case %zu\n", i);
      return false;
    }
    char name[64];
    std::snprintf(name, sizeof name, "/case%02zu", i);
    const std::string base = dir + name;
    ScopedPic none;
    if (TrySavePicture(c.blurred.pic, none.pic, base + "_blurred.png", "", kFormatPng, 0) !=
            SaveResult::kSaved ||
        TrySavePicture(c.sharp.pic, none.pic, base + "_sharp.png", "", kFormatPng, 0) !=
            SaveResult::kSaved)
      return false;
    std::ofstream psf(base + "_psf.txt");
    psf << c.psf.pic.width << " " << c.psf.pic.height << "\n";
    psf.precision(9);
    for (int y = 0; y < c.psf.pic.height; ++y) {
      for (int x = 0; x < c.psf.pic.width; ++x)
        psf << PicRow<float>(c.psf.pic, y)[x] << (x + 1 < c.psf.pic.width ? " " : "\n");
    }
  }
  return true;
}

// Times the suggestion on a whole photo (central region), median of `runs`.
void TimePhoto(const std::string& path, int runs) {
  ScopedPic pic, mask;
  if (ReadImageFile(path, pic.pic, mask.pic) != ImageReadResult::kOk) {
    std::fprintf(stderr, "bench_suggest: cannot read %s\n", path.c_str());
    return;
  }
  std::vector<double> times;
  Suggestion s;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    s = Suggestion{};
    SuggestSettings(pic.pic, {0, 0, 0, 0}, SuggestRequest{}, s);
    times.push_back(Seconds(t0, Clock::now()));
  }
  std::printf(
      "suggestion on %s (%d x %d, %.1f MP, %d threads): median %.3f s of %d runs"
      " (min %.3f, max %.3f); chose level %d %s\n",
      path.c_str(), pic.pic.width, pic.pic.height, pic.pic.width * double(pic.pic.height) / 1e6,
      EngineThreads(), Median(times), runs, *std::min_element(times.begin(), times.end()),
      *std::max_element(times.begin(), times.end()), s.level,
      SettingText({s.level, s.method, s.powerIndex, s.noiseIndex}, true).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string reference, timePhoto;
  int only = -1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--write") && i + 1 < argc)
      return WriteCases(argv[++i]) ? 0 : 1;
    if (!std::strcmp(argv[i], "--reference") && i + 1 < argc)
      reference = argv[++i];
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
      only = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--levels")) {
      InitImageIO();
      const auto all = Cases();
      for (size_t n = 0; n < all.size(); ++n) {
        if (all[n].level == 0)
          continue;
        Case c;
        MakeCase(all[n], int(n), c);
        Suggestion s;
        SuggestSettings(c.blurred.pic, {0, 0, 0, 0}, SuggestRequest{}, s);
        std::printf("case %2zu truth %2d noise %.0f est %.2f chose %2d\n", n, all[n].level,
                    all[n].noise, s.noise, s.level);
      }
      return 0;
    } else if (!std::strcmp(argv[i], "--settings")) {
      // Every setting at the suggested level (or the true motion PSF), for tuning.
      InitImageIO();
      const auto all = Cases();
      for (size_t n = 0; n < all.size(); ++n) {
        Case c;
        MakeCase(all[n], int(n), c);
        const bool motion = all[n].level == 0;
        Suggestion s;
        SuggestRequest request;
        if (motion)
          request.psf = &c.psf.pic;
        SuggestSettings(c.blurred.pic, {0, 0, 0, 0}, request, s);
        ScopedPic psf;
        if (motion) {
          CBxPicBufAPI::ReinitHeap(psf.pic, c.psf.pic);
          CBxPicBufAPI::Copy(psf.pic, c.psf.pic);
        } else {
          BuildDefocusPsf(psf.pic, DefocusSmoothing(s.level));
        }
        std::printf("%zu %d %.3f %.3f", n, s.level, s.noise, Psnr(c.blurred.pic, c.sharp.pic));
        for (int method = 0; method < 2; ++method)
          for (int power = 0; power < 3; ++power)
            for (int noise = 0; noise < (method ? 3 : 1); ++noise)
              std::printf(" %.3f", RunPsnr(c, psf.pic, method, power, method ? noise : 1, motion));
        std::printf("\n");
        std::fflush(stdout);
      }
      return 0;
    } else if (!std::strcmp(argv[i], "--time") && i + 1 < argc)
      timePhoto = argv[++i];
  }
  InitImageIO();
  const std::map<int, double> ref =
      reference.empty() ? std::map<int, double>{} : ReadReference(reference);
  const std::vector<CaseRecipe> specs = Cases();
  std::printf("%-4s %-10s %5s %5s | %7s | %-14s %7s | %-14s %7s %6s | %7s | %7s\n", "case", "photo",
              "blur", "noise", "input", "grid best", "dB", "auto", "dB", "s", "default", "skimage");
  int counted = 0, within1 = 0, belowInput = 0, gridBelowInput = 0, aboveRef = 0, refCount = 0;
  std::vector<double> times;
  for (size_t i = 0; i < specs.size(); ++i) {
    if (only >= 0 && int(i) != only)
      continue;
    Case c;
    if (!MakeCase(specs[i], int(i), c)) {
      std::fprintf(stderr, "bench_suggest: cannot make case %zu\n", i);
      return 1;
    }
    const bool motion = c.recipe.level == 0;
    const double input = Psnr(c.blurred.pic, c.sharp.pic);
    Setting best{};
    const double grid = GridBest(c, best);

    Suggestion s;
    SuggestRequest request;
    if (motion) {
      request.psf = &c.psf.pic;
    }
    const auto t0 = Clock::now();
    SuggestSettings(c.blurred.pic, {0, 0, 0, 0}, request, s);
    const double took = Seconds(t0, Clock::now());
    times.push_back(took);
    ScopedPic psf;
    if (motion) {
      CBxPicBufAPI::ReinitHeap(psf.pic, c.psf.pic);
      CBxPicBufAPI::Copy(psf.pic, c.psf.pic);
    } else {
      BuildDefocusPsf(psf.pic, DefocusSmoothing(s.level));
    }
    const double autoDb = RunPsnr(c, psf.pic, s.method, s.powerIndex, s.noiseIndex, motion);
    ScopedPic defPsf;
    if (motion) {
      CBxPicBufAPI::ReinitHeap(defPsf.pic, c.psf.pic);
      CBxPicBufAPI::Copy(defPsf.pic, c.psf.pic);
    } else {
      BuildDefocusPsf(defPsf.pic, DefocusSmoothing(12));
    }
    const double def = RunPsnr(c, defPsf.pic, 0, 1, 1, motion);

    char blur[16];
    if (motion)
      std::snprintf(blur, sizeof blur, "path%zu", c.recipe.path.size());
    else
      std::snprintf(blur, sizeof blur, "L%d", c.recipe.level);
    std::string photo = c.recipe.photo.substr(0, 10);
    const auto r = ref.find(int(i));
    char refText[16] = "      -";
    if (r != ref.end()) {
      std::snprintf(refText, sizeof refText, "%7.2f", r->second);
      ++refCount;
      if (autoDb > r->second)
        ++aboveRef;
    }
    ++counted;
    if (autoDb >= grid - 1.0)
      ++within1;
    if (autoDb < input) {
      ++belowInput;
      if (grid < input)
        ++gridBelowInput;
    }
    std::printf("%-4zu %-10s %5s %5.0f | %7.2f | %-14s %7.2f | %-14s %7.2f %6.2f | %7.2f | %s\n", i,
                photo.c_str(), blur, c.recipe.noise, input, SettingText(best, motion).c_str(), grid,
                SettingText({s.level, s.method, s.powerIndex, s.noiseIndex}, motion).c_str(),
                autoDb, took, def, refText);
    std::fflush(stdout);
  }
  std::printf("\ncases: %d\n", counted);
  std::printf("auto within 1 dB of the grid best: %d of %d (%.0f%%; goal >= 80%%)\n", within1,
              counted, 100.0 * within1 / std::max(1, counted));
  std::printf(
      "auto below the blurred input: %d (goal 0); in %d of them even the grid best is"
      " below the input\n",
      belowInput, gridBelowInput);
  if (refCount)
    std::printf(
        "auto above scikit-image Richardson-Lucy (14 iterations, true PSF): %d of %d"
        " (%.0f%%; goal >= 80%%)\n",
        aboveRef, refCount, 100.0 * aboveRef / refCount);
  if (!times.empty())
    std::printf("suggestion time per 312 x 312 case: median %.3f s\n", Median(times));
  if (!timePhoto.empty())
    TimePhoto(timePhoto, 5);
  CBxPicBufAPI::DoneHeap(deblurParams.psf);
  DoneImageIO();
  return 0;
}
