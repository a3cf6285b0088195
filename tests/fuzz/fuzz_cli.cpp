// Fuzz target of the command line: the bytes, split at NUL bytes, become the
// arguments of tarnwick-cli, which runs in-process. The parser must accept only
// options within their documented ranges, and the tool must end with one of its
// documented exit statuses: 2 for every parse error, 0 for --help and --version.
//
// The tool runs in the target's scratch folder, which holds one picture, "in.png",
// too small to deblur: arguments that reach past the parser end at the input checks,
// so that no run deblurs or writes a file. Arguments with a '/' are skipped, so that
// only files of the scratch folder are named.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "picture/image_io.h"
#include "picture/picbuf.h"
#include "tests/fuzz/fuzz_support.h"

int TarnwickCliMain(int argc, char** argv);

namespace {

constexpr size_t kMaxArguments = 64;

void CheckOptions(const CliOptions& o) {
  if (o.help || o.version)
    return;
  Require(o.focusLevel >= 1 && o.focusLevel <= 50, "--focus accepted out of 1..50");
  Require(o.method == 0 || o.method == 1, "--method accepted another method");
  Require(o.powerIndex >= 0 && o.powerIndex <= 2, "--power accepted another value");
  Require(o.noiseIndex >= 0 && o.noiseIndex <= 2, "--noise accepted another value");
  Require(o.quality >= 10 && o.quality <= 100, "--quality accepted out of 10..100");
  Require(o.threads >= 0 && o.threads <= 4096, "--threads accepted out of 1..4096");
  if (o.mode == CliOptions::Mode::kMotion) {
    Require(o.path.size() >= 2, "--motion accepted with fewer than two points");
    for (const PathPoint& p : o.path)
      Require(std::isfinite(p.x) && std::isfinite(p.y), "--motion accepted a point not finite");
  }
  if (o.mode == CliOptions::Mode::kOwnPsf)
    Require(!o.psfFile.empty(), "--psf accepted without a file");
  if (o.hasRegion)
    Require(o.regionX >= 0 && o.regionY >= 0 && o.regionW > 0 && o.regionH > 0,
            "--region accepted a negative origin or an empty size");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitImageIO();
  // The scratch folder becomes the working folder, with the one small picture.
  const std::string& folder = ScratchFolder();
  Require(chdir(folder.c_str()) == 0, "cannot enter the scratch folder");
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  ScopedPic picture, mask;
  Require(CBxPicBufAPI::ReinitHeap(picture.pic, 8, 8, 3, 8), "no memory for the input picture");
  CBxPicBufAPI::Zero(picture.pic);
  Require(TrySavePicture(picture.pic, mask.pic, folder + "in.png", "", kFormatPng, 0) ==
              SaveResult::kSaved,
          "cannot write the input picture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments{"tarnwick-cli"};
  const char* text = reinterpret_cast<const char*>(data);
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0) {
      arguments.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  if (arguments.size() > kMaxArguments)
    return 0;
  for (const std::string& a : arguments) {
    if (a.find('/') != std::string::npos)
      return 0;
  }
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = int(arguments.size());

  CliOptions options;
  const std::string problem = ParseCliOptions(argc, argv.data(), options);
  if (problem.empty())
    CheckOptions(options);

  const int status = TarnwickCliMain(argc, argv.data());
  Require(status >= 0 && status <= 6, "an exit status outside 0..6");
  if (!problem.empty())
    Require(status == 2, "a parse error that does not end with status 2");
  else if (options.help || options.version)
    Require(status == 0, "--help or --version that does not end with status 0");
  else
    // Past the parser only the output's name (2) and the input (3) are checked here:
    // the one readable picture is too small.
    Require(status == 2 || status == 3, "an unexpected status after parsing");
  return 0;
}
