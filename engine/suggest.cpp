#include "engine/suggest.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/deblur_run.h"
#include "engine/engine_progress.h"
#include "engine/psf.h"
#include "engine/spectral.h"
#include "engine/tiling.h"

namespace {

constexpr int kMinSide = 50;
// Levels below this are suggested without damping ("Clear").
constexpr int kUndampedLevels = 4;
// The level suggested when the spectrum cannot tell.
constexpr int kFallbackLevel = 4;

template <class T>
const T* Row(const SBxPicBuf& buf, int y) {
  return reinterpret_cast<const T*>(buf.data + size_t(buf.stride) * size_t(y));
}

bool UsablePicture(const SBxPicBuf& p) {
  return p.data && p.width > 0 && p.height > 0 && (p.comp == 1 || p.comp == 3) &&
         (p.bpc == 8 || p.bpc == 16);
}

[[maybe_unused]] int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n)
    p <<= 1;
  return p;
}

// The region as a one-component picture of the same bpc: the luminance that the engine
// deblurs (the engine's own colour conversion for a colour picture).
bool LuminanceCrop(const SBxPicBuf& picture, const CBxRect<int>& region, SBxPicBuf& grey) {
  const int w = region.right - region.left, h = region.bottom - region.top;
  if (picture.comp == 1) {
    return CBxPicBufAPI::ReinitHeap(grey, w, h, 1, picture.bpc) &&
           CBxPicBufAPI::Copy(grey, picture, region);
  }
  ScopedPic crop;
  if (!CBxPicBufAPI::ReinitHeap(crop.pic, w, h, 3, picture.bpc) ||
      !CBxPicBufAPI::Copy(crop.pic, picture, region) ||
      !CBxPicBufAPI::ConvertRGBtoYUV(crop.pic, crop.pic) ||
      !CBxPicBufAPI::ReinitHeap(grey, w, h, 1, picture.bpc))
    return false;
  return CBxPicBufAPI::ExtractComponent(grey, 0, crop.pic);
}

// Samples of a one-component picture as floats, row by row.
std::vector<float> Floats(const SBxPicBuf& grey) {
  std::vector<float> v(size_t(grey.width) * size_t(grey.height));
  for (int y = 0; y < grey.height; ++y) {
    float* out = v.data() + size_t(y) * size_t(grey.width);
    if (grey.bpc == 8) {
      const uint8_t* row = Row<uint8_t>(grey, y);
      for (int x = 0; x < grey.width; ++x)
        out[x] = row[x];
    } else {
      const uint16_t* row = Row<uint16_t>(grey, y);
      for (int x = 0; x < grey.width; ++x)
        out[x] = row[x];
    }
  }
  return v;
}

// Median of |d| for details of whole sample levels, which are multiples of 0.5. The
// plain median of such values jumps in steps of 0.5 (a third of the noise at low
// levels), so the median is interpolated within its step as for grouped data: the
// value v stands for the interval [v - 0.25, v + 0.25] (0 for [0, 0.25]).
double GroupedMedian(std::vector<float>& v) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const double half = double(v.size()) / 2;
  const float m = v[v.size() / 2];
  const auto lo = std::lower_bound(v.begin(), v.end(), m);
  const auto hi = std::upper_bound(v.begin(), v.end(), m);
  const double below = double(lo - v.begin()), equal = double(hi - lo);
  const double start = m > 0.125f ? m - 0.25 : 0.0, width = m > 0.125f ? 0.5 : 0.25;
  return start + width * (half - below) / equal;
}

// Finest-scale Haar diagonal details of a w x h image: sigma = median(|d|) / 0.6745.
double HaarNoise(const std::vector<float>& s, int w, int h) {
  std::vector<float> d;
  d.reserve(size_t(w / 2) * size_t(h / 2));
  for (int y = 0; y + 1 < h; y += 2) {
    const float* r0 = s.data() + size_t(y) * size_t(w);
    const float* r1 = r0 + w;
    for (int x = 0; x + 1 < w; x += 2)
      d.push_back(std::fabs(r0[x] - r0[x + 1] - r1[x] + r1[x + 1]) * 0.5f);
  }
  return GroupedMedian(d) / 0.6745;
}

// ---- Level of detail from the power spectrum ---------------------------------------
//
// The region's radially averaged power spectrum is P(f) = A f^-beta |K(f)|^2 + N: a
// natural scene's power law, the PSF's transfer function K and the white noise floor
// N. For every level the fit of log(P - N) - log|K|^2 by a straight line in log f
// (A and beta free) leaves a squared error; the level whose PSF leaves the smallest
// one explains the spectrum's fall-off best.

constexpr int kSpectrumSide = 512;
constexpr int kBins = 28;
constexpr double kLowFrequency = 0.02;  // cycles per pixel
constexpr double kHighFrequency = 0.5;
constexpr double kMinBeta = 1.8, kMaxBeta = 2.8;
constexpr double kFitTolerance = 0.1;

int BinOf(double f) {
  if (f < kLowFrequency || f > kHighFrequency)
    return -1;
  const int b = int(std::log(f / kLowFrequency) / std::log(kHighFrequency / kLowFrequency) * kBins);
  return std::min(b, kBins - 1);
}

// Mean of |X|^2 per frequency bin of a transformed array (half spectrum).
void RadialPower(const FrameLayout& l, const float* spectrum, double* power, double* logF) {
  double sum[kBins] = {}, count[kBins] = {}, sumF[kBins] = {};
  for (int y = 0; y < l.ny; ++y) {
    const int ky = y <= l.ny / 2 ? y : y - l.ny;
    const float* row = l.Row(spectrum, y);
    for (int kx = 0; kx <= l.nx / 2; ++kx) {
      const double f = std::hypot(double(kx) / l.nx, double(ky) / l.ny);
      const int b = BinOf(f);
      if (b < 0)
        continue;
      const double re = row[2 * kx], im = row[2 * kx + 1];
      sum[b] += re * re + im * im;
      sumF[b] += std::log(f);
      count[b] += 1;
    }
  }
  for (int b = 0; b < kBins; ++b) {
    power[b] = count[b] > 0 ? sum[b] / count[b] : 0;
    logF[b] = count[b] > 0 ? sumF[b] / count[b] : 0;
  }
}

// The level (1..50) whose defocus PSF best explains the spectrum of the grey region;
// 0 when too little of the spectrum stands above the noise to tell; -1 when memory
// or the transform is lacking.
int LevelFromSpectrum(const SBxPicBuf& grey, double sigma) {
  const FrameLayout l = MakeFrameLayout(kSpectrumSide, kSpectrumSide);
  const SpectralTransform t = GetSpectralTransform(l.nx, l.ny, PlanEffort::kQuick);
  FrameArray a(l), k(l);
  if (!t || !a || !k)
    return -1;
  // A region larger than the transform is looked at in its centre.
  const int w = std::min(grey.width, kSpectrumSide), h = std::min(grey.height, kSpectrumSide);
  const size_t x0 = size_t(grey.width - w) / 2, y0 = size_t(grey.height - h) / 2;
  const std::vector<float> v = Floats(grey);
  auto at = [&](int x, int y) { return v[(y0 + size_t(y)) * size_t(grey.width) + x0 + size_t(x)]; };
  double mean = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      mean += at(x, y);
  mean /= double(w) * h;
  FillArray(l, a.get(), 0.0f);
  double windowEnergy = 0;
  const double pi = 3.14159265358979;
  for (int y = 0; y < h; ++y) {
    const double wy = 0.5 - 0.5 * std::cos(2 * pi * (y + 0.5) / h);
    float* row = l.Row(a.get(), y);
    for (int x = 0; x < w; ++x) {
      const double wx = 0.5 - 0.5 * std::cos(2 * pi * (x + 0.5) / w);
      row[x] = float((at(x, y) - mean) * wx * wy);
      windowEnergy += wx * wx * wy * wy;
    }
  }
  ForwardFft(t, a.get());
  double power[kBins], logF[kBins];
  RadialPower(l, a.get(), power, logF);
  const double floor = (sigma * sigma + 1.0 / 12.0) * windowEnergy;
  std::vector<int> used;
  for (int b = 0; b < kBins; ++b) {
    if (power[b] > 3 * floor)
      used.push_back(b);
  }
  if (used.size() < 5)
    return 0;
  int bestLevel = 0;
  double bestError = 0;
  ScopedPic psf;
  std::vector<double> errors(51, 0.0);
  for (int level = 1; level <= 50; ++level) {
    if (BuildDefocusPsf(psf.pic, DefocusSmoothing(level)) != kDeblurDone)
      return -1;
    PlacePsf(l, k.get(), psf.pic);
    ForwardFft(t, k.get());
    double gain[kBins], unused[kBins];
    RadialPower(l, k.get(), gain, unused);
    // Least squares of z = log(P - N) - log|K|^2 against log f.
    double sx = 0, sz = 0, sxx = 0, sxz = 0, n = 0;
    std::vector<double> zs;
    for (int b : used) {
      const double z = std::log(power[b] - floor) - std::log(std::max(gain[b], 1e-30));
      zs.push_back(z);
      sx += logF[b];
      sz += z;
      sxx += logF[b] * logF[b];
      sxz += logF[b] * z;
      n += 1;
    }
    // Natural scenes fall off with beta between about 1.8 and 2.8; a fit outside that
    // range is held at its end, so that a wrong PSF cannot be made up for by an
    // implausible scene.
    const double slope =
        std::clamp((n * sxz - sx * sz) / (n * sxx - sx * sx), -kMaxBeta, -kMinBeta);
    const double offset = (sz - slope * sx) / n;
    double error = 0;
    for (size_t i = 0; i < used.size(); ++i) {
      const double r = zs[i] - (offset + slope * logF[used[i]]);
      error += r * r;
    }
    errors[size_t(level)] = error;
    if (bestLevel == 0 || error < bestError) {
      bestLevel = level;
      bestError = error;
    }
  }
  // A level too high costs far more than one too low (the estimate rings), so among
  // the levels that fit nearly as well as the best one the mildest is taken.
  for (int level = 1; level < bestLevel; ++level) {
    if (errors[size_t(level)] <= bestError * (1 + kFitTolerance))
      return level;
  }
  return bestLevel;
}

}  // namespace

CBxRect<int> SuggestionRegion(int width, int height, const CBxRect<int>& region) {
  const bool inside = region.left >= 0 && region.top >= 0 && region.right <= width &&
                      region.bottom <= height && region.right - region.left >= kMinSide &&
                      region.bottom - region.top >= kMinSide;
  if (inside)
    return region;
  const int w = std::min(width, kSuggestRegionSide), h = std::min(height, kSuggestRegionSide);
  const int left = (width - w) / 2, top = (height - h) / 2;
  return {left, top, left + w, top + h};
}

double EstimateNoise(const SBxPicBuf& picture, const CBxRect<int>& region) {
  if (!UsablePicture(picture) || region.left < 0 || region.top < 0 ||
      region.right > picture.width || region.bottom > picture.height ||
      region.right - region.left < 2 || region.bottom - region.top < 2)
    return -1;
  ScopedPic grey;
  if (!LuminanceCrop(picture, region, grey.pic))
    return -1;
  return HaarNoise(Floats(grey.pic), grey.pic.width, grey.pic.height);
}

namespace {

// Root mean square distance of the PSF's weight from its centroid, in pixels.
double PsfSpread(const SBxPicBuf& psf) {
  double sum = 0, sx = 0, sy = 0, sxx = 0;
  for (int r = 0; r < psf.height; ++r) {
    const float* row = Row<float>(psf, r);
    for (int c = 0; c < psf.width; ++c) {
      sum += row[c];
      sx += double(row[c]) * c;
      sy += double(row[c]) * r;
      sxx += double(row[c]) * (double(c) * c + double(r) * r);
    }
  }
  if (sum <= 0)
    return 0;
  const double cx = sx / sum, cy = sy / sum;
  return std::sqrt(std::max(0.0, sxx / sum - cx * cx - cy * cy));
}

// The defocus level whose PSF spreads as far as `psf` (1..50): how strong a motion or
// imported PSF is, on the scale of the level of detail.
int PsfLevelEquivalent(const SBxPicBuf& psf) {
  const double spread = PsfSpread(psf);
  ScopedPic defocus;
  for (int level = 1; level <= 50; ++level) {
    if (BuildDefocusPsf(defocus.pic, DefocusSmoothing(level)) != kDeblurDone)
      return 12;
    if (PsfSpread(defocus.pic) >= spread)
      return level;
  }
  return 50;
}

// Method, power and noise level from the blur's strength (a level, or its equivalent)
// and the noise (sigma in levels out of 255). What a deconvolution can win grows with
// the blur, and what it costs grows with the noise that it amplifies, so the setting
// follows their ratio s = level / (1 + sigma): a strong blur in a clean picture takes
// the fastest, least damped method at its highest power; as s falls the damped method
// takes over, with less power and more damping.
void ChooseSettings(int level, double sigma8, Suggestion& s) {
  const double strength = level / (1.0 + sigma8);
  struct Step {
    double from;
    int method, power, noise;
  };
  static const Step kSteps[] = {
      {8.0, 0, 2, 1},   // Progressive, High
      {6.0, 0, 1, 1},   // Progressive, Medium
      {1.5, 1, 2, 0},   // Smoothing, High, Clear
      {0.75, 1, 0, 1},  // Smoothing, Low, Medium
      {0.0, 1, 0, 2},   // Smoothing, Low, Noisy
  };
  for (const Step& step : kSteps) {
    if (strength >= step.from) {
      s.method = step.method;
      s.powerIndex = step.power;
      // A PSF of a few pixels amplifies little noise, while the damping still smooths
      // away detail: no damping below kUndampedLevels.
      s.noiseIndex = level < kUndampedLevels ? 0 : step.noise;
      return;
    }
  }
}

// Clears deblurParams.ownPsf for the life of the object.
struct OwnPsfCleared {
  bool was = deblurParams.ownPsf;
  OwnPsfCleared() { deblurParams.ownPsf = false; }
  ~OwnPsfCleared() { deblurParams.ownPsf = was; }
  OwnPsfCleared(const OwnPsfCleared&) = delete;
  OwnPsfCleared& operator=(const OwnPsfCleared&) = delete;
};

}  // namespace

uint8_t SuggestSettings(const SBxPicBuf& picture,
                        const CBxRect<int>& requested,
                        const SuggestRequest& request,
                        Suggestion& suggestion) {
  if (!UsablePicture(picture) || picture.width < kMinSide || picture.height < kMinSide)
    return kDeblurRefused;
  const CBxRect<int> region = SuggestionRegion(picture.width, picture.height, requested);
  ScopedPic grey;
  if (!LuminanceCrop(picture, region, grey.pic))
    return kDeblurRefused;
  const double top = picture.bpc == 8 ? 255.0 : 65535.0;
  const double sigma = HaarNoise(Floats(grey.pic), grey.pic.width, grey.pic.height);
  suggestion.noise = sigma;
  // The defocus PSFs built here are the suggestion's own; an imported PSF in use must
  // not stop them from being built.
  const OwnPsfCleared cleared;
  if (!request.psf && request.chooseLevel) {
    const int level = LevelFromSpectrum(grey.pic, sigma);
    if (level < 0)
      return kDeblurRefused;
    // Too little of the spectrum above the noise: the picture is flat or drowned in
    // noise; a mild level does the least harm.
    suggestion.level = level > 0 ? level : kFallbackLevel;
  } else if (!request.psf) {
    suggestion.level = std::clamp(request.fixedLevel, 1, 50);
  }
  if (request.chooseSettings) {
    const int strengthLevel = request.psf ? PsfLevelEquivalent(*request.psf) : suggestion.level;
    ChooseSettings(strengthLevel, sigma * 255.0 / top, suggestion);
  }
  return kDeblurDone;
}
