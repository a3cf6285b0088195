// Command line of tarnwick-cli: what the user asked for, parsed and checked.
#pragma once

#include <string>
#include <vector>

#include "engine/path_point.h"

struct CliOptions {
  std::string input, output;
  enum class Mode { kFocus, kMotion, kOwnPsf } mode = Mode::kFocus;
  int focusLevel = 12;
  std::vector<PathPoint> path;
  std::string psfFile;
  int method = 0;      // 0 progressive, 1 smoothing
  int powerIndex = 1;  // low, medium, high
  int noiseIndex = 1;  // clear, medium, noisy
  int quality = 90;
  bool hasRegion = false;
  int regionX = 0, regionY = 0, regionW = 0, regionH = 0;
  int threads = 0;  // 0: all cores
  bool quiet = false;
  // --auto: choose every setting that the command line does not fix; --focus auto:
  // choose the level only. The *Given flags say what the command line fixed.
  bool autoAll = false, autoLevel = false;
  bool focusGiven = false, methodGiven = false, powerGiven = false, noiseGiven = false;
  bool help = false, version = false;
};

// Parses argv. Returns an empty string on success, otherwise what is wrong (one line,
// without the program's prefix).
std::string ParseCliOptions(int argc, char** argv, CliOptions& options);

// The --help text.
const char* CliUsage();
