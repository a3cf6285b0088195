// Suggested settings: the level of detail, method, power and noise level that suit a
// picture, chosen from the picture itself (no sharp original is needed).
//
// How the choice is made
// ----------------------
// 1. Noise. The picture's noise is estimated from the finest scale of a Haar wavelet
//    transform of the region's luminance: the diagonal detail d = (a - b - c + e) / 2
//    of every 2 x 2 block has the noise's standard deviation for white noise and
//    almost nothing else on a blurred picture, so sigma = median(|d|) / 0.6745 (the
//    median absolute deviation is robust against the few edges that remain; it is
//    interpolated within the half-level steps of whole samples). Unit: sample levels
//    of the picture (0..255 for 8-bit, 0..65535 for 16-bit samples).
//
// 2. Level of detail (out of focus). Candidates: every level from 1 to 50. Criterion:
//    the fit error of the region's spectrum. The radially averaged power spectrum of
//    the windowed region, P(f) in squared sample levels per frequency (f in cycles
//    per pixel, 0.02 to 0.5, 28 logarithmic bands), is modelled as
//        P(f) = A f^-beta |K_level(f)|^2 + N,
//    a natural scene's power law (beta held between 1.8 and 2.8) seen through the
//    level's PSF K, over the white noise floor N = (sigma^2 + 1/12) x window energy.
//    Only bands that stand at least three times above N take part. For each level, A
//    and beta are fitted by least squares of log(P - N) - log|K|^2 against log f; the
//    error E is the sum of squared residuals in natural-log units (dimensionless).
//    The level with the smallest E explains how the picture's detail falls off; as a
//    level too high rings while one too low only leaves some blur, the mildest level
//    whose E is within 10% of the smallest is suggested. No sharp original is needed.
//
// 3. Method, power and noise level. What a deconvolution wins grows with the blur and
//    what it costs grows with the noise it amplifies, so they follow the ratio
//        s = level / (1 + sigma8)
//    of the blur's strength (the level, or for a motion or imported PSF the defocus
//    level of the same root-mean-square spread) to the noise sigma8 in levels out of
//    255: s >= 8 Progressive High; 6 <= s < 8 Progressive Medium; 1.5 <= s < 6
//    Smoothing High Clear; 0.75 <= s < 1.5 Smoothing Low Medium; below, Smoothing Low
//    Noisy. Below level 4 the noise level is Clear: so small a PSF amplifies little
//    noise, and the damping would only smooth away detail.
//
// Everything works on the region only (a 512 x 512 transform per level): the time
// does not grow with the picture. Runs on the calling thread. `deblurParams` is not
// changed (its ownPsf flag is cleared for the duration and restored).
//
// Portable header (included by the Win32 front end): no TBB, FFTW or FreeImage.
#pragma once

#include <cstdint>

#include "engine/deblur_params.h"
#include "picture/picbuf.h"

// Side of the central region used when no region is given.
constexpr int kSuggestRegionSide = 512;

struct Suggestion {
  int level = 12;      // level of detail 1..50 (out of focus; kept as given otherwise)
  int method = 0;      // 0 "Progressive", 1 "Smoothing"
  int powerIndex = 1;  // 0 "Low", 1 "Medium", 2 "High"
  int noiseIndex = 1;  // 0 "Clear", 1 "Medium", 2 "Noisy"
  double noise = 0;    // estimated noise standard deviation, sample levels
};

struct SuggestRequest {
  // Out of focus: choose the level (otherwise `fixedLevel` is used). Ignored when
  // `psf` is given.
  bool chooseLevel = true;
  int fixedLevel = 12;
  // Choose method, power and noise (otherwise the suggestion keeps the ones given in
  // `suggestion` on entry and only the level is chosen).
  bool chooseSettings = true;
  // A motion or imported PSF (one component, 32-bit float): the level is not chosen.
  const SBxPicBuf* psf = nullptr;
};

// The region that the suggestion looks at: `region` when it is at least 50 x 50 and
// inside the picture, otherwise a central square of kSuggestRegionSide (or the whole
// picture when it is smaller).
CBxRect<int> SuggestionRegion(int width, int height, const CBxRect<int>& region);

// Noise standard deviation of the region's luminance (see above), sample levels.
// Returns -1 when the region is empty or the picture is not 8 or 16-bit, 1 or 3
// components.
double EstimateNoise(const SBxPicBuf& picture, const CBxRect<int>& region);

// Suggests settings for `picture` (1 or 3 components, 8 or 16 bits, at least 50 x 50)
// looking at `region` (see SuggestionRegion). `suggestion` carries the settings to
// keep on entry. Returns kDeblurDone, or kDeblurRefused (bad picture, out of memory;
// `suggestion` is then unchanged apart from `noise`).
uint8_t SuggestSettings(const SBxPicBuf& picture,
                        const CBxRect<int>& region,
                        const SuggestRequest& request,
                        Suggestion& suggestion);
