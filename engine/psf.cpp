/*
 * Builds point-spread functions as normalised float pictures: a radial falloff, a drawn path
 * softened by that falloff, or an imported picture's samples. The motion builder is the long
 * route: it bounds and shifts the path, draws it as a spline into a byte raster, then convolves
 * raster and kernel through the transforms. Each builder fills a local picture and hands it over
 * only as its last step, so an early return leaves the caller's PSF untouched. The two computed
 * PSFs are skipped while the shared deblurParams.ownPsf flag is set; the import does not consult
 * it.
 */
#include "engine/psf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/spectral.h"

namespace {

// The kernel reaches at most 64 pixels from its centre, so half of this margin is left for spline
// overshoot before the circular convolution could wrap round. It also keeps each raster side at
// 256 or more, so the 128-wide kernel fits the torus without overlapping itself.
constexpr int kPathMargin = 128;

// Hands a freshly built PSF over to `psf`, releasing the previous one.
void ReplacePsf(SBxPicBuf& psf, ScopedPic& built) {
  // The old buffer has to go before the struct copy overwrites its pointer. Afterwards both
  // structs describe the same buffer, and resetting `built` leaves `psf` as its one owner.
  CBxPicBufAPI::DoneHeap(psf);
  psf = built.pic;
  CBxPicBufAPI::Init(built.pic);
}

template <class T>
T* PicRow(const SBxPicBuf& buf, int y) {
  return reinterpret_cast<T*>(buf.data + size_t(buf.stride) * size_t(y));
}

// 256 stays 256 and 546 becomes 1024; anything below 2 gives 1. The doubling would overflow for n
// above 2^30, but the caller has already limited n to kMaxPsfSide.
int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n)
    p <<= 1;
  return p;
}

std::unique_ptr<double[]> NewKernel() {
  std::unique_ptr<double[]> kernel(new (std::nothrow) double[kKernelSize * kKernelSize]);
  if (kernel)
    std::fill_n(kernel.get(), kKernelSize * kKernelSize, 0.0);
  return kernel;
}

// Catmull-Rom segment coefficients for one coordinate.
struct Cubic {
  double c0, c1, c2, c3;
  double At(double t) const { return ((c3 * t + c2) * t + c1) * t + c0; }
};
// The segment runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the slopes. For 0, 0, 10,
// 10 the coefficients are 0, 5, 15, -10, giving 5 at t = 0.5 and 10 at t = 1.
Cubic SegmentCubic(double p0, double p1, double p2, double p3) {
  return {p1, (p2 - p0) / 2, (2 * p0 - 5 * p1 + 4 * p2 - p3) / 2, (3 * p1 - p0 - 3 * p2 + p3) / 2};
}

struct SegmentPainter {
  SBxPicBuf& raster;
  Cubic cx, cy;

  // Pixel of the curve at t; as doubles, so that points far outside convert safely.
  void PixelAt(double t, double* px, double* py) const {
    *px = std::floor(cx.At(t) + 0.5);
    *py = std::floor(cy.At(t) + 0.5);
  }
  // The bounds are tested on the doubles, so int() only sees values that are valid indices.
  void Set(double px, double py) const {
    if (px < 0 || py < 0 || px >= raster.width || py >= raster.height)
      return;
    PicRow<uint8_t>(raster, int(py))[int(px)] = 255;
  }
  // Bisection of [a, b]; the depth limit only matters for degenerate input (points at
  // astronomically large coordinates), where the curve is off the raster anyway.
  void Draw(double a, double b, bool first, int depth) const {
    // The left half recurses and the right half continues in this loop. Only the outermost call
    // plots its end points; every later end point is a midpoint that was set before the split.
    while (true) {
      double ax, ay, bx, by;
      PixelAt(a, &ax, &ay);
      PixelAt(b, &bx, &by);
      if (first) {
        Set(ax, ay);
        Set(bx, by);
      }
      // Ends at most one pixel apart on both axes already touch, if only diagonally, so no gap
      // remains to fill.
      if (std::fabs(ax - bx) <= 1 && std::fabs(ay - by) <= 1)
        return;
      if (depth > 60)
        return;
      const double m = (a + b) / 2;
      double mx, my;
      PixelAt(m, &mx, &my);
      Set(mx, my);
      Draw(a, m, false, depth + 1);
      a = m;
      first = false;
      ++depth;
    }
  }
};

}  // namespace

void MakeRadialKernel(double* kernel, double x) {
  double sum = 0;
  for (int i = 0; i < kKernelSize; ++i) {
    for (int j = 0; j < kKernelSize; ++j) {
      // Offsets run from -64 to 63, as the centre of an even-sided kernel is off the middle. x
      // must not be 0: the centre would become 0/0, and the NaN would spread to every element
      // through the sum.
      const double a = i - kKernelCentre, b = j - kKernelCentre;
      const double r = std::sqrt(a * a + b * b);
      const double v = std::sqrt(std::pow(2.7182818, -r / (x * x)));
      kernel[i * kKernelSize + j] = v;
      sum += v;
    }
  }
  for (int k = 0; k < kKernelSize * kKernelSize; ++k)
    kernel[k] /= sum;
}

void RasterisePath(SBxPicBuf& raster, const PathPoint* points, uint32_t count) {
  if (!raster.data || raster.comp != 1 || raster.bpc != 8 || !points || count < 2)
    return;
  for (uint32_t j = 0; j + 1 < count; ++j) {
    const PathPoint& p0 = points[j == 0 ? 0 : j - 1];
    const PathPoint& p1 = points[j];
    const PathPoint& p2 = points[j + 1];
    // With two points the neighbours are the end points themselves, and the curve becomes a
    // straight line.
    const PathPoint& p3 = points[std::min(j + 2, count - 1)];
    const SegmentPainter painter{raster, SegmentCubic(p0.x, p1.x, p2.x, p3.x),
                                 SegmentCubic(p0.y, p1.y, p2.y, p3.y)};
    painter.Draw(0.0, 1.0, true, 0);
  }
}

uint8_t BuildDefocusPsf(SBxPicBuf& psf, double x) {
  if (deblurParams.ownPsf)
    return kDeblurDone;
  std::unique_ptr<double[]> kernel = NewKernel();
  if (!kernel)
    return kDeblurRefused;
  MakeRadialKernel(kernel.get(), x);
  ScopedPic built;
  if (!CBxPicBufAPI::ReinitHeap(built.pic, kKernelSize, kKernelSize, 1, 32))
    return kDeblurRefused;
  for (int i = 0; i < kKernelSize; ++i) {
    float* row = PicRow<float>(built.pic, i);
    for (int j = 0; j < kKernelSize; ++j)
      row[j] = float(kernel[i * kKernelSize + j]);
  }
  ReplacePsf(psf, built);
  return kDeblurDone;
}

uint8_t BuildMotionPsf(SBxPicBuf& psf, const PathPoint* points, uint32_t count, double x) {
  // Tested before the path, so even a null path returns kDeblurDone while the flag is set.
  if (deblurParams.ownPsf)
    return kDeblurDone;
  if (!points || count < 2)
    return kDeblurRefused;
  double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (uint32_t k = 0; k < count; ++k) {
    if (!(std::fabs(points[k].x) <= kMaxPathCoordinate) ||
        !(std::fabs(points[k].y) <= kMaxPathCoordinate))
      return kDeblurRefused;  // also NaN and infinity: converting them is undefined
    minX = std::min(minX, points[k].x);
    maxX = std::max(maxX, points[k].x);
    minY = std::min(minY, points[k].y);
    maxY = std::max(maxY, points[k].y);
  }
  // Refuse, before allocating anything, a path whose PSF would exceed the largest side.
  const double spanX = std::trunc(maxX) - std::trunc(minX) + 2 * kPathMargin;
  // For x from 10.6 to 300.2 the width is 300 - 10 + 256 = 546. Computed in double so that
  // far-apart points cannot overflow an int before the size check.
  const double spanY = std::trunc(maxY) - std::trunc(minY) + 2 * kPathMargin;
  if (spanX > kMaxPsfSide || spanY > kMaxPsfSide)
    return kDeblurRefused;
  const int x0 = int(std::trunc(minX)), y0 = int(std::trunc(minY));
  const int rasterW = int(spanX), rasterH = int(spanY);

  std::vector<PathPoint> shifted;
  try {
    shifted.assign(points, points + count);
  } catch (const std::bad_alloc&) {
    return kDeblurRefused;
  }
  for (PathPoint& p : shifted) {
    // The shift is a whole number, so fractions and pixel rounding are kept: with x0 = 10, 10.6
    // moves to 128.6.
    p.x -= x0 - kPathMargin;
    p.y -= y0 - kPathMargin;
  }
  ScopedPic raster;
  if (!CBxPicBufAPI::ReinitHeap(raster.pic, rasterW, rasterH, 1, 8))
    return kDeblurRefused;
  CBxPicBufAPI::Zero(raster.pic);
  RasterisePath(raster.pic, shifted.data(), count);

  std::unique_ptr<double[]> kernel = NewKernel();
  if (!kernel)
    return kDeblurRefused;
  MakeRadialKernel(kernel.get(), x);

  const int g = PowerOfTwoAtLeast(rasterW), h = PowerOfTwoAtLeast(rasterH);
  const FrameLayout layout = MakeFrameLayout(g, h);
  FrameArray pathArray(layout), kernelArray(layout);
  if (!pathArray || !kernelArray)
    return kDeblurRefused;
  float* path = pathArray.get();
  float* kern = kernelArray.get();
  std::memset(path, 0, layout.Count() * sizeof(float));
  std::memset(kern, 0, layout.Count() * sizeof(float));
  for (int r = 0; r < rasterH; ++r) {
    const uint8_t* s = PicRow<const uint8_t>(raster.pic, r);
    float* d = layout.Row(path, r);
    for (int c = 0; c < rasterW; ++c)
      d[c] = s[c];
  }
  for (int i = 0; i < kKernelSize; ++i) {
    // Wraps the kernel so that its centre lands on element (0, 0) and the convolution does not
    // displace the path. With h = 256, row 64 goes to 0, row 0 to 192 and row 127 to 63.
    float* d = layout.Row(kern, ((i - kKernelCentre) % h + h) % h);
    for (int j = 0; j < kKernelSize; ++j) {
      d[((j - kKernelCentre) % g + g) % g] = float(kernel[i * kKernelSize + j]);
    }
  }
  // The raster's content is already in `path`, so its memory can go before the transform and the
  // result need theirs.
  CBxPicBufAPI::DoneHeap(raster.pic);

  // Circular convolution over the g x h torus through real transforms; the constant
  // factor g * h of the unscaled pair goes with the normalisation below.
  const SpectralTransform transform = GetSpectralTransform(g, h, PlanEffort::kQuick);
  if (!transform)
    return kDeblurRefused;
  ForwardFft(transform, path);
  ForwardFft(transform, kern);
  MulSpectrum(layout, path, kern);
  InverseFft(transform, path);

  ScopedPic built;
  if (!CBxPicBufAPI::ReinitHeap(built.pic, g, h, 1, 32))
    return kDeblurRefused;
  // Dividing by the measured sum removes the curve value 255, the number of curve pixels and the
  // transform scale together. The negated test also refuses a NaN sum.
  const double sum = SumArray(layout, path);
  if (!(sum > 0))
    return kDeblurRefused;
  for (int r = 0; r < h; ++r) {
    const float* s = layout.Row(path, r);
    float* d = PicRow<float>(built.pic, r);
    for (int c = 0; c < g; ++c)
      d[c] = float(s[c] / sum);
  }
  ReplacePsf(psf, built);
  return kDeblurDone;
}

uint8_t PsfFromPicture(SBxPicBuf& psf, const SBxPicBuf& picture) {
  if (!picture.data || picture.comp != 1 || (picture.bpc != 8 && picture.bpc != 16) ||
      picture.width <= 0 || picture.height <= 0)
    return kDeblurRefused;
  auto sample = [&](int r, int c) -> double {
    return picture.bpc == 8 ? PicRow<const uint8_t>(picture, r)[c]
                            : PicRow<const uint16_t>(picture, r)[c];
  };
  // Summed in a first pass because every output sample needs the total: 0, 50 and 150 become 0,
  // 0.25 and 0.75.
  double sum = 0;
  for (int r = 0; r < picture.height; ++r) {
    for (int c = 0; c < picture.width; ++c)
      sum += sample(r, c);
  }
  // An all-black picture has no shape to deconvolve with.
  if (!(sum > 0))
    return kDeblurRefused;
  ScopedPic built;
  if (!CBxPicBufAPI::ReinitHeap(built.pic, picture.width, picture.height, 1, 32))
    return kDeblurRefused;
  for (int r = 0; r < picture.height; ++r) {
    float* d = PicRow<float>(built.pic, r);
    for (int c = 0; c < picture.width; ++c)
      d[c] = float(sample(r, c) / sum);
  }
  ReplacePsf(psf, built);
  return kDeblurDone;
}
