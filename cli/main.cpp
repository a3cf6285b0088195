// tarnwick-cli: the deblur engine as a command-line tool for batch work and scripts.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <tbb/global_control.h>

#include "cli/cli_options.h"
#include "cli/progress_bar.h"
#include "engine/deblur_params.h"
#include "engine/deblur_run.h"
#include "engine/psf.h"
#include "engine/region_deblur.h"
#include "engine/suggest.h"
#include "picture/image_io.h"
#include "picture/picbuf.h"
#include "picture/system_memory.h"

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitOther = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInput = 3;
constexpr int kExitOutput = 4;
constexpr int kExitPsf = 5;
constexpr int kExitInterrupted = 6;

constexpr int kMinSide = 50;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "tarnwick-cli: %s\n", message.c_str());
  return status;
}

// Set while OUTPUT is written: an interrupt then stops the save, which removes its
// temporary file, and a second one must not end the process before that.
std::atomic<bool> writingOutput{false};

// Ctrl+C (and SIGTERM) ask the engine to stop; a second one ends the process at once,
// except while OUTPUT is being written.
void OnInterrupt(int signal) {
  deblurParams.abortRequested.store(true);
  std::signal(signal, writingOutput.load() ? OnInterrupt : SIG_DFL);
}

bool Interrupted() {
  return deblurParams.abortRequested.load();
}

// Whether an existing OUTPUT may not be replaced by this user: not writable by the
// caller, or, for the superuser whom permissions do not stop, without any write
// permission at all (as rm and cp treat it).
bool WriteProtected(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return false;  // a new file
#ifndef _WIN32
  if (geteuid() == 0)
    return (st.st_mode & 0222) == 0;
#endif
  return access(path.c_str(), W_OK) != 0;
}

// Where the engine's measured transform plans are remembered between runs:
// $XDG_CACHE_HOME/tarnwick/fftw3f-wisdom, else ~/.cache/tarnwick/fftw3f-wisdom
// (on Windows %LOCALAPPDATA%\Tarnwick\fftw3f-wisdom). Empty when there is no such
// folder and it cannot be made.
std::string WisdomPath() {
#ifdef _WIN32
  // On Windows: %LOCALAPPDATA%\Tarnwick\fftw3f-wisdom.
  const char* local = std::getenv("LOCALAPPDATA");
  if (!local || !local[0])
    return "";
  const std::string folder = std::string(local) + "\\Tarnwick";
  if (mkdir(folder.c_str()) != 0 && errno != EEXIST)
    return "";
  return folder + "\\fftw3f-wisdom";
#else
  std::string cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    cache = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    cache = std::string(home) + "/.cache";
  } else {
    return "";
  }
  mkdir(cache.c_str(), 0700);
  const std::string folder = cache + "/tarnwick";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return "";
  return folder + "/fftw3f-wisdom";
#endif
}

int BuildPsf(const CliOptions& o) {
  uint8_t built = kDeblurRefused;
  switch (o.mode) {
    case CliOptions::Mode::kFocus:
      built = BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(o.focusLevel));
      break;
    case CliOptions::Mode::kMotion:
      // A region is deblurred as the preview does, with the preview's smoothing.
      built = BuildMotionPsf(deblurParams.psf, o.path.data(), uint32_t(o.path.size()),
                             o.hasRegion ? kMotionPreviewSmoothing : kMotionRunSmoothing);
      if (built != kDeblurDone) {
        double minX = o.path[0].x, maxX = minX, minY = o.path[0].y, maxY = minY;
        for (const PathPoint& point : o.path) {
          minX = std::min(minX, point.x), maxX = std::max(maxX, point.x);
          minY = std::min(minY, point.y), maxY = std::max(maxY, point.y);
        }
        const int widest = kMaxPsfSide - 256;
        if (maxX - minX >= widest || maxY - minY >= widest)
          return Fail(kExitPsf, "the motion path spans " + std::to_string(int64_t(maxX - minX)) +
                                    " x " + std::to_string(int64_t(maxY - minY)) +
                                    " pixels; its PSF can span at most " + std::to_string(widest) +
                                    " pixels");
        return Fail(kExitPsf, "cannot build the PSF of this motion path (out of memory)");
      }
      break;
    case CliOptions::Mode::kOwnPsf: {
      ScopedPic picture, mask;
      const ImageReadResult read = ReadImageFile(o.psfFile, picture.pic, mask.pic);
      if (read != ImageReadResult::kOk)
        return Fail(kExitPsf,
                    "cannot read the PSF picture " + o.psfFile + ": " + ImageReadResultText(read));
      // As "Import my own PSF": the picture is used as 8-bit grey.
      if (!CBxPicBufAPI::ConvertBpcComp(picture.pic, 8, 1))
        return Fail(kExitOther, "out of memory while reading the PSF picture");
      built = PsfFromPicture(deblurParams.psf, picture.pic);
      if (built != kDeblurDone)
        return Fail(kExitPsf, "the PSF picture " + o.psfFile + " is entirely black");
      break;
    }
  }
  if (built != kDeblurDone)
    return Fail(kExitPsf, "cannot build the PSF (out of memory)");
  return kExitWritten;
}

// --auto and --focus auto: chooses the settings that the command line left open from
// the picture (the region, or a central one) and prints what it chose, also under
// --quiet. `psf` is the built motion or imported PSF, null out of focus.
bool ChooseSettings(CliOptions& o, const SBxPicBuf& source, const SBxPicBuf* psf) {
  static const char* const kMethods[] = {"progressive", "smoothing"};
  static const char* const kPowers[] = {"low", "medium", "high"};
  static const char* const kNoises[] = {"clear", "medium", "noisy"};
  const bool focus = o.mode == CliOptions::Mode::kFocus;
  SuggestRequest request;
  request.psf = focus ? nullptr : psf;
  request.chooseLevel = focus && (o.autoLevel || (o.autoAll && !o.focusGiven));
  request.fixedLevel = o.focusLevel;
  request.chooseSettings = o.autoAll;
  Suggestion s;
  s.method = o.method;
  s.powerIndex = o.powerIndex;
  s.noiseIndex = o.noiseIndex;
  CBxRect<int> region{0, 0, 0, 0};
  if (o.hasRegion)
    region = {o.regionX, o.regionY, o.regionX + o.regionW, o.regionY + o.regionH};
  if (SuggestSettings(source, region, request, s) != kDeblurDone)
    return false;
  if (focus)
    o.focusLevel = s.level;
  if (o.autoAll) {
    if (!o.methodGiven)
      o.method = s.method;
    if (!o.powerGiven)
      o.powerIndex = s.powerIndex;
    if (!o.noiseGiven)
      o.noiseIndex = s.noiseIndex;
  }
  const std::string level = focus ? "--focus " + std::to_string(o.focusLevel) + " " : "";
  std::fprintf(stderr, "tarnwick-cli: chose %s--method %s --power %s --noise %s\n", level.c_str(),
               kMethods[o.method], kPowers[o.powerIndex], kNoises[o.noiseIndex]);
  return true;
}

// Deblurs the whole picture, or only the region (the rest copied), into `result`.
uint8_t Deblur(const CliOptions& o, const SBxPicBuf& source, SBxPicBuf& result) {
  if (!CBxPicBufAPI::ReinitHeap(result, source))
    return kDeblurRefused;
  if (!o.hasRegion)
    return RunDeblur(result, source);
  return RunRegionDeblur(
      result, source,
      CBxRect<int>{o.regionX, o.regionY, o.regionX + o.regionW, o.regionY + o.regionH});
}

int Run(CliOptions o) {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  // Reading and the PSF already use worker threads. Under an address-space limit they
  // may take a quarter of the room until the run's own needs are known.
  SetEngineThreads(ThreadsWithinAddressSpace(o.threads, AddressSpaceRoomBytes() / 4 * 3));
  const int format = FormatFromFileName(o.output);
  if (format == kFormatFromName)
    return Fail(kExitUsage,
                "OUTPUT must end in .bmp, .tif, .tiff, .png, .jpg or .jpeg: " + o.output);
  if (WriteProtected(o.output))
    return Fail(kExitOutput, o.output + " is write-protected; it was left as it is");

  ScopedPic source, mask;
  const ImageReadResult read = ReadImageFile(o.input, source.pic, mask.pic);
  if (read != ImageReadResult::kOk)
    return Fail(kExitInput, "cannot read " + o.input + ": " + ImageReadResultText(read));
  if (source.pic.width < kMinSide || source.pic.height < kMinSide)
    return Fail(kExitInput, o.input + " is " + std::to_string(source.pic.width) + " x " +
                                std::to_string(source.pic.height) +
                                " pixels; at least 50 x 50 are needed");
  if (!FormatAcceptsPicture(format, source.pic.comp, source.pic.bpc))
    return Fail(kExitUsage, o.input + " has 16-bit samples, which " + o.output +
                                " cannot hold: write a .tif, .tiff or .png file");
  if (o.hasRegion) {
    if (int64_t(o.regionX) + o.regionW > source.pic.width ||
        int64_t(o.regionY) + o.regionH > source.pic.height)
      return Fail(kExitUsage, "--region reaches beyond the " + std::to_string(source.pic.width) +
                                  " x " + std::to_string(source.pic.height) + " picture");
    if (o.regionW < kMinSide || o.regionH < kMinSide)
      return Fail(kExitUsage, "--region must be at least 50 x 50 pixels");
  }

  deblurParams.motionMode = o.mode == CliOptions::Mode::kMotion;
  deblurParams.ownPsf = false;
  const bool choose = o.autoAll || o.autoLevel;
  const bool focus = o.mode == CliOptions::Mode::kFocus;
  if (choose && focus && !ChooseSettings(o, source.pic, nullptr))
    return Fail(kExitOther, "out of memory while choosing the settings");
  if (const int psf = BuildPsf(o); psf != kExitWritten)
    return psf;
  if (choose && !focus && !ChooseSettings(o, source.pic, &deblurParams.psf))
    return Fail(kExitOther, "out of memory while choosing the settings");
  deblurParams.method = o.method;
  deblurParams.powerIndex = o.powerIndex;
  deblurParams.noiseIndex = o.noiseIndex;
  deblurParams.ownPsf = o.mode == CliOptions::Mode::kOwnPsf;

  // The run's peak: the engine's own arrays, the result, and for a region its two crops.
  uint64_t runBytes = uint64_t(source.pic.byteSize);
  if (o.hasRegion) {
    runBytes +=
        DeblurRunBytes(o.regionW, o.regionH, source.pic.comp, source.pic.bpc) +
        2 * uint64_t(o.regionW) * uint64_t(o.regionH) * source.pic.comp * (source.pic.bpc / 8);
  } else {
    runBytes +=
        DeblurRunBytes(source.pic.width, source.pic.height, source.pic.comp, source.pic.bpc);
  }
  const uint64_t available = AvailableMemoryBytes();
  if (runBytes > available)
    return Fail(kExitOther, "out of memory: deblurring this picture needs about " +
                                std::to_string(runBytes >> 20) + " MiB, " +
                                std::to_string(available >> 20) + " MiB are available");
  SetEngineThreads(ThreadsWithinAddressSpace(o.threads, runBytes));
  const std::string wisdom = WisdomPath();
  if (!wisdom.empty())
    LoadEngineWisdom(wisdom.c_str());
  TerminalProgressBar bar;
  if (!o.quiet && isatty(STDERR_FILENO))
    deblurParams.progress = &bar;

  ScopedPic result;
  const uint8_t code = Deblur(o, source.pic, result.pic);
  bar.Finish();
  if (!wisdom.empty())
    SaveEngineWisdom(wisdom.c_str());
  deblurParams.progress = nullptr;
  if (code == kDeblurAborted || deblurParams.abortRequested)
    return Fail(kExitInterrupted, "interrupted; nothing was written");
  if (code != kDeblurDone)
    return Fail(kExitOther, "out of memory: the picture could not be deblurred");

  if (WriteProtected(o.output))
    return Fail(kExitOutput, o.output + " is write-protected; it was left as it is");
  try {
    writingOutput.store(true);
    std::signal(SIGINT, OnInterrupt);  // a press during the run may have reset them
    std::signal(SIGTERM, OnInterrupt);
    if (Interrupted())
      return Fail(kExitInterrupted, "interrupted; nothing was written");
    const SaveOutcome saved =
        SavePicture(result.pic, mask.pic, o.output, o.input, format, o.quality, Interrupted);
    if (saved == SaveOutcome::kSavedWithoutMetadata)
      std::fprintf(stderr, "tarnwick-cli: warning: %s was written without the metadata of %s\n",
                   o.output.c_str(), o.input.c_str());
  } catch (const UnsupportedImageFormat&) {
    return Fail(kExitOutput, "cannot write " + o.output + ": this format cannot hold the picture");
  } catch (const ImageReadError&) {
    return Fail(kExitOther, "the deblurred picture cannot be written (bad layout)");
  } catch (const ImageWriteNoMemory&) {
    return Fail(kExitOther, "out of memory while writing " + o.output + "; nothing was written");
  } catch (const ImageWriteInterrupted&) {
    return Fail(kExitInterrupted,
                "interrupted; nothing was written, " + o.output + " is as it was");
  } catch (const ImageWriteError& e) {
    return Fail(kExitOutput, "cannot write " + o.output + ": " + e.what());
  } catch (const std::bad_alloc&) {
    return Fail(kExitOther, "out of memory while writing " + o.output);
  }
  return kExitWritten;
}

}  // namespace

int main(int argc, char** argv) {
  CliOptions options;
  const std::string problem = ParseCliOptions(argc, argv, options);
  if (!problem.empty())
    return Fail(kExitUsage, problem);
  if (options.help) {
    std::fputs(CliUsage(), stdout);
    return kExitWritten;
  }
  if (options.version) {
    std::puts("tarnwick-cli 1.0");
    return kExitWritten;
  }
  // Held until the end, so that the scheduler's worker threads can be waited for:
  // the thread limit is lifted when the process's statics are destroyed, and workers
  // still starting then would call into a scheduler that is being torn down.
  tbb::task_scheduler_handle scheduler{tbb::attach{}};
  InitImageIO();
  int status;
  try {
    status = Run(options);
  } catch (const std::bad_alloc&) {
    status = Fail(kExitOther, "out of memory; nothing was written");
  }
  CBxPicBufAPI::DoneHeap(deblurParams.psf);
  DoneImageIO();
  tbb::finalize(scheduler, std::nothrow);
  return status;
}
