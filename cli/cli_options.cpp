/*
 * Turns the argument vector into a CliOptions by one pass from left to right, then checks what
 * only the whole line can show: the choice of mode and the two file names. Small parsers for
 * numbers, comma lists, paths and word choices do the conversion and report failure as false;
 * ParseCliOptions words the message. An empty string means success. Options are stored as they are
 * met, so after an error the struct may be partly filled, and a repeated option overrides its
 * earlier value.
 */
#include "cli/cli_options.h"

#include "engine/psf.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Accepts only a whole decimal number within low..high, both ends included; *value is left alone
// on failure.
bool ParseInt(const std::string& text, int low, int high, int* value) {
  // strtol reads an empty text as 0 with end at the terminator, so without this test the empty
  // first part of ",2,3,4" would pass as 0.
  if (text.empty())
    return false;
  // strtol sets errno on overflow but does not clear it on success, so a stale error would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // A tail such as the "x" of "12x" leaves end before the terminator. The range is checked while v
  // is still a long, before the narrowing to int.
  if (errno || *end != '\0' || v < low || v > high)
    return false;
  *value = int(v);
  return true;
}

// Same contract as ParseInt without a range; "inf" and "nan", which strtod accepts, are turned
// down by the isfinite test.
bool ParseDouble(const std::string& text, double* value) {
  if (text.empty())
    return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno || *end != '\0' || !std::isfinite(v))
    return false;
  *value = v;
  return true;
}

// "a,b,c" into its parts.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ','))
    parts.push_back(part);
  // getline yields nothing after a final comma, so the empty last part is added here: "1,2,3,4,"
  // gives five parts and fails the caller's count instead of passing as four. An empty text gives
  // no parts.
  if (!text.empty() && text.back() == ',')
    parts.push_back("");
  return parts;
}

// Points are separated by white space, so none may stand around the comma: "10,20 30,40" gives two
// points, while "10, 20" fails. An empty text succeeds with no points; the caller enforces the
// minimum.
bool ParsePath(const std::string& text, std::vector<PathPoint>* path) {
  std::istringstream in(text);
  std::string pair;
  path->clear();
  while (in >> pair) {
    const std::vector<std::string> xy = SplitCommas(pair);
    PathPoint p{0, 0, 0};
    if (xy.size() != 2 || !ParseDouble(xy[0], &p.x) || !ParseDouble(xy[1], &p.y))
      return false;
    path->push_back(p);
  }
  return true;
}

std::string FormatPoint(const PathPoint& point) {
  std::ostringstream text;
  text << point.x << "," << point.y;
  return text.str();
}

// Reads exactly three names, so a shorter list must be padded to three. The match is exact and
// case-sensitive.
bool ParseChoice(const std::string& text, const char* const* names, int* index) {
  for (int i = 0; i < 3; ++i) {
    if (text == names[i]) {
      *index = i;
      return true;
    }
  }
  return false;
}

}  // namespace

// The ranges and defaults in this text are typed by hand; change them together with the checks in
// ParseCliOptions and the initial values in CliOptions.
const char* CliUsage() {
  return "Usage: tarnwick-cli INPUT OUTPUT [options]\n"
         "Sharpens a blurred photo by deconvolution and writes the result to OUTPUT,\n"
         "whose extension chooses the format (.bmp, .tif/.tiff, .png, .jpg/.jpeg;\n"
         "16-bit pictures go to TIFF or PNG only). The input's alpha mask, metadata\n"
         "and colour profile are carried over.\n"
         "\n"
         "  --focus LEVEL        out-of-focus correction, level of detail 1..50\n"
         "                       (default: this mode, level 12); --focus auto chooses\n"
         "                       the level from the picture\n"
         "  --motion \"X,Y X,Y ...\"  motion correction along these picture points\n"
         "                       (at least two)\n"
         "  --psf FILE           use this picture as the PSF, as \"Import my own PSF\" does\n"
         "  --method progressive|smoothing      (default progressive)\n"
         "  --power low|medium|high             (default medium)\n"
         "  --noise clear|medium|noisy          (default medium)\n"
         "  --quality N          JPEG quality 10..100 (default 90)\n"
         "  --region X,Y,W,H     deblur only this rectangle, as the preview does (a\n"
         "                       motion PSF is smoothed as in the preview); the rest\n"
         "                       is copied\n"
         "  --threads N          worker threads (default: all cores)\n"
         "  --auto               choose from the picture every setting not given here\n"
         "                       (the level, method, power and noise; with --motion or\n"
         "                       --psf the method, power and noise), looking at the\n"
         "                       --region or else a central 512 x 512 region; the\n"
         "                       choice is printed on standard error as\n"
         "                       \"tarnwick-cli: chose --focus N --method M ...\"\n"
         "  --quiet              no progress bar\n"
         "  --help, --version\n"
         "\n"
         "Exit status: 0 written; 2 bad usage (also a 16-bit picture to a JPEG or BMP\n"
         "name); 3 INPUT cannot be read, is not supported, or is smaller than 50 pixels\n"
         "in width or height; 4 OUTPUT cannot be written (an existing file is left\n"
         "untouched); 5 the PSF cannot be built; 6 interrupted (nothing is written);\n"
         "1 anything else, such as lack of memory.\n";
}

std::string ParseCliOptions(int argc, char** argv, CliOptions& o) {
  // The empty third name pads the list for ParseChoice.
  static const char* const kMethods[] = {"progressive", "smoothing", ""};
  static const char* const kPowers[] = {"low", "medium", "high"};
  static const char* const kNoises[] = {"clear", "medium", "noisy"};
  std::vector<std::string> positional;
  bool focusGiven = false, motionGiven = false, psfGiven = false, optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" counts as a file name, and after "--" so does everything, which lets names begin
    // with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string value;
    bool hasValue = false;
    const size_t equals = arg.find('=');
    // Only long options are split, at the first '=', so "--psf=a=b.png" keeps "a=b.png" as its
    // value.
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    // Takes the text after '=' or else consumes the next argument by advancing the loop's i. That
    // argument may start with a dash, as in "--motion -5,3 10,8" passed as one quoted value.
    auto takeValue = [&](std::string* out) {
      if (hasValue) {
        *out = value;
        return true;
      }
      if (i + 1 >= argc)
        return false;
      *out = argv[++i];
      return true;
    };
    auto noValue = [&]() { return hasValue ? "option " + arg + " takes no value" : std::string(); };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      if (hasValue)
        return noValue();
      o.help = true;
    } else if (arg == "--version") {
      if (hasValue)
        return noValue();
      o.version = true;
    } else if (arg == "--quiet") {
      if (hasValue)
        return noValue();
      o.quiet = true;
    } else if (arg == "--auto") {
      if (hasValue)
        return noValue();
      o.autoAll = true;
    } else if (arg == "--focus" || arg == "--motion" || arg == "--psf" || arg == "--method" ||
               arg == "--power" || arg == "--noise" || arg == "--quality" || arg == "--region" ||
               arg == "--threads") {
      if (!takeValue(&v))
        return "option " + arg + " needs a value";
      if (arg == "--focus") {
        // Assigned on each --focus, so a later numeric level cancels an earlier "auto".
        o.autoLevel = v == "auto";
        if (!o.autoLevel && !ParseInt(v, 1, 50, &o.focusLevel))
          return "--focus takes a level of detail from 1 to 50 or auto, not '" + v + "'";
        // The local flag records that the focus mode was asked for, even with "auto"; the one in
        // the struct says that the level itself is fixed.
        focusGiven = true;
        o.focusGiven = !o.autoLevel;
      } else if (arg == "--motion") {
        if (!ParsePath(v, &o.path))
          return "--motion takes picture points as \"X,Y X,Y ...\", not '" + v + "'";
        if (o.path.size() < 2)
          return "--motion needs at least two points";
        for (const PathPoint& point : o.path) {
          if (std::fabs(point.x) > kMaxPathCoordinate || std::fabs(point.y) > kMaxPathCoordinate)
            return "--motion points must lie within " + std::to_string(int(kMaxPathCoordinate)) +
                   " pixels of the origin, not " + FormatPoint(point);
        }
        motionGiven = true;
      } else if (arg == "--psf") {
        if (v.empty())
          return "--psf needs a file name";
        o.psfFile = v;
        psfGiven = true;
      } else if (arg == "--method") {
        // An empty value matches the padding name as index 2, hence the extra test.
        if (!ParseChoice(v, kMethods, &o.method) || v.empty())
          return "--method is progressive or smoothing, not '" + v + "'";
        o.methodGiven = true;
      } else if (arg == "--power") {
        if (!ParseChoice(v, kPowers, &o.powerIndex))
          return "--power is low, medium or high, not '" + v + "'";
        o.powerGiven = true;
      } else if (arg == "--noise") {
        if (!ParseChoice(v, kNoises, &o.noiseIndex))
          return "--noise is clear, medium or noisy, not '" + v + "'";
        o.noiseGiven = true;
      } else if (arg == "--quality") {
        if (!ParseInt(v, 10, 100, &o.quality))
          return "--quality takes a JPEG quality from 10 to 100, not '" + v + "'";
      } else if (arg == "--region") {
        // X and Y may be 0, W and H start at 1. Whether the rectangle fits the picture can't be
        // judged here, as no picture has been read.
        const std::vector<std::string> p = SplitCommas(v);
        if (p.size() != 4 || !ParseInt(p[0], 0, 1 << 30, &o.regionX) ||
            !ParseInt(p[1], 0, 1 << 30, &o.regionY) || !ParseInt(p[2], 1, 1 << 30, &o.regionW) ||
            !ParseInt(p[3], 1, 1 << 30, &o.regionH))
          return "--region takes X,Y,W,H (whole pixels, W and H above 0), not '" + v + "'";
        o.hasRegion = true;
      } else if (arg == "--threads") {
        if (!ParseInt(v, 1, 4096, &o.threads))
          return "--threads takes a number of threads from 1 to 4096, not '" + v + "'";
      }
    } else {
      return "unknown option " + arg + " (see --help)";
    }
  }
  // Help and version need no file names or consistent mode, but a bad option anywhere on the line
  // has already been reported by now.
  if (o.help || o.version)
    return "";
  // The flags add up as 0 or 1, so repeating one option is fine while mixing two of them is an
  // error.
  if (focusGiven + motionGiven + psfGiven > 1)
    return "choose one of --focus, --motion and --psf";
  o.mode = motionGiven ? CliOptions::Mode::kMotion
                       : (psfGiven ? CliOptions::Mode::kOwnPsf : CliOptions::Mode::kFocus);
  if (positional.size() < 2)
    return "INPUT and OUTPUT are needed (see --help)";
  if (positional.size() > 2)
    return "unexpected argument '" + positional[2] + "'";
  o.input = positional[0];
  o.output = positional[1];
  return "";
}
