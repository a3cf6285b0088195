// tarnwick-cli from the outside: exit status and message for each class of error, and
// what a successful run writes.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/deblur_run.h"
#include "engine/psf.h"
#include "picture/image_io.h"
#include "picture/picbuf.h"

namespace {

// Runs the built command-line program as a separate process and judges it by exit status, stderr
// text and the files it leaves. A fixture gives each test a fresh folder that takes generated
// inputs, outputs and captured stderr. Plain runs go through the shell; tests that send signals
// fork and exec so that they hold the process id, and tests that need a memory limit or a mount
// write their own shell command. One test also runs the engine in this process, through the shared
// deblurParams, and compares pixels.
const std::string kCli = std::string(TARNWICK_BIN_DIR) + "/tarnwick-cli";
const std::string kSamples = TARNWICK_SAMPLES_DIR;

// Releases its buffer at the end of the scope, also when an ASSERT returns early. Copying is
// deleted because two owners would release the same memory.
struct Pic {
  SBxPicBuf p;
  Pic() { CBxPicBufAPI::Init(p); }
  ~Pic() { CBxPicBufAPI::DoneHeap(p); }
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;
};

struct Outcome {
  int status;
  std::string err;
};

// Between single quotes only the quote itself is special to the shell, so each one closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. The result may be
// quoted again, as the nested sh -c commands do.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file that cannot be opened gives an empty string, so comparing with a non-empty text also
// proves that the file exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

struct CliTest : ::testing::Test {
  std::string dir;
  void SetUp() override {
    // Must be a writable array, not a pointer to a literal: mkdtemp replaces the six X characters
    // in place.
    char pattern[] = "/tmp/tarnwick-cli-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // Remembered transform plans go to the test's folder, not the user's cache.
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf " + Quote(dir)).c_str()); }

  Outcome Run(const std::vector<std::string>& args) {
    std::string cmd = Quote(kCli);
    for (const std::string& a : args)
      cmd += " " + Quote(a);
    const std::string errFile = dir + "/stderr.txt";
    const int raw = std::system((cmd + " >/dev/null 2>" + Quote(errFile)).c_str());
    // system returns a wait status that has to be unpacked. A program killed by a signal gives -1,
    // or 128 plus the signal number where the shell reports it, and no test expects either value.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(errFile)};
  }

  // A test picture: w x h, comp components, bpc bits, with a smooth pattern.
  std::string MakePicture(const std::string& name,
                          int w,
                          int h,
                          uint32_t comp,
                          uint32_t bpc,
                          bool withMask = false,
                          bool black = false) {
    SBxPicBuf pic, mask;
    CBxPicBufAPI::Init(pic);
    CBxPicBufAPI::Init(mask);
    CBxPicBufAPI::ReinitHeap(pic, w, h, comp, bpc);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * int(comp); ++x) {
        // x counts samples, not pixels, so components differ: the first pixel of a colour picture
        // holds 20, 23, 26. Unless black is asked for, values stay within 20 to 219.
        const unsigned v = black ? 0 : unsigned((x * 3 + y * 5) % 200 + 20);
        uint8_t* row = pic.data + size_t(pic.stride) * y;
        if (bpc == 8) {
          row[x] = uint8_t(v);
        } else {
          // Times 257 stretches 8 bits exactly over 16: 255 would become 65535, and the largest
          // value here, 219, becomes 56283.
          reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v * 257);
        }
      }
    if (withMask) {
      CBxPicBufAPI::ReinitHeap(mask, w, h, 1, bpc);
      CBxPicBufAPI::SetConst(mask, 0x80);
    }
    std::string path = dir + "/" + name;
    // An EXPECT, because ASSERT compiles only in functions that return void; the buffers are then
    // released after a failure too.
    EXPECT_EQ(TrySavePicture(pic, mask, path, "", kFormatFromName, 90), SaveResult::kSaved);
    CBxPicBufAPI::DoneHeap(pic);
    CBxPicBufAPI::DoneHeap(mask);
    return path;
  }
};

TEST_F(CliTest, ErrorClassesGiveTheirExitStatusAndOneLine) {
  const std::string grey = MakePicture("grey.png", 120, 90, 1, 8);
  const std::string deep = MakePicture("deep.png", 120, 90, 3, 16);
  const std::string tiny = MakePicture("tiny.png", 49, 200, 1, 8);
  const std::string black = MakePicture("black.png", 9, 9, 1, 8, false, true);
  const std::string text = dir + "/notes.png";
  std::ofstream(text) << "not a picture";
  const std::string out = dir + "/out.png";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // part of the one line after "tarnwick-cli: "
  };
  // Some cases sit just past a limit: region 100,0,50,50 ends at column 150 of 120, and 0,0,40,60
  // is 10 pixels too narrow. The path of 9000 pixels is a valid argument and fails with the PSF
  // status 5, whereas 3e9 exceeds 1073741824 (2 to the power 30) and is refused as a bad argument
  // with 2.
  const Case cases[] = {
      {{}, 2, "INPUT and OUTPUT are needed"},
      {{grey}, 2, "INPUT and OUTPUT are needed"},
      {{grey, out, "extra"}, 2, "unexpected argument"},
      {{grey, out, "--bogus"}, 2, "unknown option --bogus"},
      {{grey, out, "--focus", "51"}, 2, "--focus takes a level of detail from 1 to 50"},
      {{grey, out, "--focus"}, 2, "needs a value"},
      {{grey, out, "--motion", "1,1"}, 2, "at least two points"},
      {{grey, out, "--motion", "1,1 x,2"}, 2, "--motion takes picture points"},
      {{grey, out, "--focus", "3", "--motion", "1,1 2,2"}, 2, "choose one of"},
      {{grey, out, "--method", "fast"}, 2, "--method is progressive or smoothing"},
      {{grey, out, "--power", "max"}, 2, "--power is low, medium or high"},
      {{grey, out, "--noise", "0"}, 2, "--noise is clear, medium or noisy"},
      {{grey, out, "--quality", "9"}, 2, "JPEG quality from 10 to 100"},
      {{grey, out, "--threads", "0"}, 2, "--threads"},
      {{grey, out, "--region", "1,2,3"}, 2, "--region takes X,Y,W,H"},
      {{grey, out, "--region", "100,0,50,50"}, 2, "beyond the 120 x 90 picture"},
      {{grey, out, "--region", "0,0,40,60"}, 2, "at least 50 x 50"},
      {{grey, dir + "/out.gif"}, 2, "OUTPUT must end in"},
      {{deep, dir + "/deep.jpg"}, 2, "16-bit samples"},
      {{deep, dir + "/deep.bmp"}, 2, "16-bit samples"},
      {{dir + "/missing.png", out}, 3, "cannot read"},
      {{text, out}, 3, "cannot read"},
      {{tiny, out}, 3, "at least 50 x 50"},
      {{grey, dir + "/no/such/folder/out.png"}, 4, "cannot write"},
      {{grey, out, "--psf", black}, 5, "entirely black"},
      {{grey, out, "--psf", dir + "/missing.png"}, 5, "cannot read the PSF picture"},
      {{grey, out, "--motion", "0,0 9000,0"}, 5, "spans 9000 x 0 pixels"},
      {{grey, out, "--motion", "3e9,0 3e9,5"}, 2, "within 1073741824 pixels of the origin"},
      {{grey, out, "--motion", "0,0 2,-1e300"}, 2, "within 1073741824 pixels of the origin"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args)
      joined += a + " ";
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.status, c.status) << joined << "\n" << o.err;
    EXPECT_EQ(o.err.rfind("tarnwick-cli: ", 0), 0u) << joined << "\n" << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << joined << "\n" << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << joined << "\n" << o.err;
    // Most cases share this path, so a file left by one case would also fail the cases after it.
    EXPECT_FALSE(Exists(out)) << joined;
    EXPECT_FALSE(Exists(dir + "/deep.jpg"));
  }
}

TEST_F(CliTest, WritesTheDeblurredPictureWithItsMask) {
  const std::string input = MakePicture("colour.png", 130, 100, 3, 8, true);
  const std::string out = dir + "/colour-deblurred.png";
  Outcome o = Run({input, out, "--quiet", "--method", "smoothing", "--threads", "2"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  SBxPicBuf pic, mask;
  CBxPicBufAPI::Init(pic);
  CBxPicBufAPI::Init(mask);
  ASSERT_EQ(ReadImageFile(out, pic, mask), ImageReadResult::kOk);
  EXPECT_EQ(pic.width, 130);
  EXPECT_EQ(pic.comp, 3u);
  ASSERT_NE(mask.data, nullptr);
  EXPECT_EQ(mask.data[0], 0x80);
  // Formats by extension, 16 bits to TIFF.
  const std::string deep = MakePicture("deep.tif", 80, 60, 1, 16);
  o = Run({deep, dir + "/deep-out.tiff", "--motion", "3,3 9,5 14,4", "--power", "low"});
  EXPECT_EQ(o.status, 0) << o.err;
  o = Run({input, dir + "/out.jpeg", "--quality", "40", "--focus", "20"});
  EXPECT_EQ(o.status, 0) << o.err;
  o = Run({input, dir + "/out.bmp", "--psf", input, "--power", "low"});
  EXPECT_EQ(o.status, 0) << o.err;
  CBxPicBufAPI::DoneHeap(pic);
  CBxPicBufAPI::DoneHeap(mask);
  o = Run({"--help"});
  EXPECT_EQ(o.status, 0);
  o = Run({"--version"});
  EXPECT_EQ(o.status, 0);
}

TEST_F(CliTest, RegionDeblursOnlyThatRectangle) {
  const std::string input = kSamples + "/camera.png";
  const std::string out = dir + "/region.png";
  ASSERT_EQ(Run({input, out, "--region", "200,150,120,100"}).status, 0);
  SBxPicBuf a, b, mask;
  for (SBxPicBuf* p : {&a, &b, &mask})
    CBxPicBufAPI::Init(*p);
  ASSERT_EQ(ReadImageFile(input, a, mask), ImageReadResult::kOk);
  ASSERT_EQ(ReadImageFile(out, b, mask), ImageReadResult::kOk);
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const bool inside = x >= 200 && x < 320 && y >= 150 && y < 250;
      // Compares one byte per pixel, which covers the whole picture as long as the sample has one
      // 8-bit component.
      const bool changed = a.data[y * a.stride + x] != b.data[y * b.stride + x];
      (inside ? changedInside : changedOutside) += changed;
    }
  EXPECT_EQ(changedOutside, 0);
  // More than a quarter of the 12000 pixels must differ, so a run that merely copies its input
  // fails here.
  EXPECT_GT(changedInside, 120 * 100 / 4);
  for (SBxPicBuf* p : {&a, &b, &mask})
    CBxPicBufAPI::DoneHeap(*p);
}

// A motion region is deblurred as the panel's preview does it, with the preview's
// smoothing of the path.
TEST_F(CliTest, MotionRegionUsesThePreviewSmoothing) {
  // The program's output is compared with an in-process run on the same crop. Both sides need
  // equal settings, so the values put into deblurParams below have to agree with the defaults of
  // the options that the command line leaves out.
  const std::string input = kSamples + "/camera.png";
  const std::string out = dir + "/region.png";
  const PathPoint path[] = {{0, 0, 0}, {14, 5, 0}};
  ASSERT_EQ(
      Run({input, out, "--region", "200,150,120,100", "--motion", "0,0 14,5", "--threads", "1"})
          .status,
      0);
  Pic source, written, mask;
  ASSERT_EQ(ReadImageFile(input, source.p, mask.p), ImageReadResult::kOk);
  ASSERT_EQ(ReadImageFile(out, written.p, mask.p), ImageReadResult::kOk);
  deblurParams.method = 0;
  deblurParams.powerIndex = 1;
  deblurParams.noiseIndex = 1;
  deblurParams.motionMode = true;
  deblurParams.ownPsf = false;
  SetEngineThreads(1);
  // The largest difference from an in-process preview of the region at each smoothing.
  auto worstAgainst = [&](double smoothing) {
    Pic crop, result;
    EXPECT_EQ(BuildMotionPsf(deblurParams.psf, path, 2, smoothing), kDeblurDone);
    CBxPicBufAPI::ReinitHeap(crop.p, 120, 100, 1, 8);
    CBxPicBufAPI::ReinitHeap(result.p, crop.p);
    // The rectangle is left, top, right, bottom with exclusive ends: 200 + 120 = 320 and 150 + 100
    // = 250.
    CBxPicBufAPI::Copy(crop.p, source.p, CBxRect<int>{200, 150, 320, 250});
    EXPECT_EQ(RunDeblur(result.p, crop.p), kDeblurDone);
    int worst = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x)
        worst =
            std::max(worst, std::abs(int(written.p.data[(y + 150) * written.p.stride + x + 200]) -
                                     int(result.p.data[y * result.p.stride + x])));
    return worst;
  };
  const int preview = worstAgainst(kMotionPreviewSmoothing);
  const int run = worstAgainst(kMotionRunSmoothing);
  // The thread count and deblurParams outlive this test, and later tests in the process would
  // inherit them; the PSF is released by hand.
  SetEngineThreads(0);
  deblurParams.motionMode = false;
  CBxPicBufAPI::DoneHeap(deblurParams.psf);
  EXPECT_LE(preview, 1);
  // Gives the check above its meaning: if both smoothings led to nearly the same picture, agreeing
  // with the preview would prove nothing.
  EXPECT_GT(run, 3);
}

TEST_F(CliTest, InterruptWritesNothingAndKeepsAnExistingFile) {
  const std::string out = dir + "/existing.png";
  std::ofstream(out) << "keep me";
  // A long run: a long motion path (a frame of about 1100 x 1100), 21 iterations, one
  // thread.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    execl(kCli.c_str(), "tarnwick-cli", (kSamples + "/astronaut.png").c_str(), out.c_str(),
          "--motion", "10,10 300,200", "--power", "high", "--threads", "1", nullptr);
    // Reached only when exec fails. _exit skips the exit handlers and buffered output inherited
    // from the test process, and 127 cannot be mistaken for the expected 6.
    _exit(127);
  }
  // The signal has to arrive after the program has set up its handling of SIGINT, else the default
  // action kills it, and before the run ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  kill(child, SIGINT);
  int raw = 0;
  waitpid(child, &raw, 0);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 6);
  EXPECT_EQ(ReadFile(out), "keep me");
}

}  // namespace

// Under a tight address-space limit (ulimit -v) a run either finishes or ends with
// "out of memory" and nothing written; it never aborts for want of thread stacks.
TEST_F(CliTest, TightAddressSpaceEndsInOutOfMemoryNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under ulimit -v";
#endif
  const std::string input = MakePicture("photo.png", 900, 700, 3, 8);
  int refused = 0;
  // ulimit -v counts KiB, so the limits run from about 49 to 342 MiB. Each run has its own output
  // name, so a finished picture is not taken for one left by a refused run.
  for (const int kib : {50000, 80000, 150000, 250000, 350000}) {
    const std::string out = dir + "/out" + std::to_string(kib) + ".png";
    const std::string err = dir + "/err.txt";
    // The limit set in the shell survives exec, and exec makes the program's exit status that of
    // the shell. Each of the 64 threads needs address space for its stack, which strains the limit
    // further.
    const std::string cmd = "ulimit -v " + std::to_string(kib) + "; exec " + Quote(kCli) + " " +
                            Quote(input) + " " + Quote(out) +
                            " --motion '0,0 30,8' --threads 64 --quiet 2>" + Quote(err);
    const int raw = std::system(("sh -c " + Quote(cmd)).c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << kib;
    // An abort reported by a shell appears here as 134 (128 + SIGABRT), which the next check
    // rejects.
    const int status = WEXITSTATUS(raw);
    // Reading may already need more than there is: then the input is too large.
    ASSERT_TRUE(status == 0 || status == 1 || status == 3)
        << kib << ": " << status << " " << ReadFile(err);
    if (status == 3) {
      ++refused;
      EXPECT_NE(ReadFile(err).find("too large for this machine's memory"), std::string::npos)
          << ReadFile(err);
    } else if (status == 1) {
      ++refused;
      EXPECT_NE(ReadFile(err).find("out of memory"), std::string::npos) << ReadFile(err);
      EXPECT_FALSE(Exists(out));
    }
  }
  // At least one limit must have been too tight, otherwise neither message was tested.
  EXPECT_GT(refused, 0);
}

// An existing OUTPUT without write permission is refused before any work, and left as
// it was (the superuser, whom permissions do not stop, is refused too).
TEST_F(CliTest, WriteProtectedOutputIsRefused) {
  const std::string input = MakePicture("in.png", 120, 90, 1, 8);
  const std::string out = dir + "/protected.png";
  std::ofstream(out) << "keep me";
  ASSERT_EQ(chmod(out.c_str(), 0444), 0);
  const Outcome o = Run({input, out});
  EXPECT_EQ(o.status, 4) << o.err;
  EXPECT_NE(o.err.find("write-protected"), std::string::npos) << o.err;
  EXPECT_EQ(ReadFile(out), "keep me");
  // Only the permission changes between the two runs, so it was the cause of the refusal; an
  // ordinary existing file is replaced.
  chmod(out.c_str(), 0644);
  EXPECT_EQ(Run({input, out}).status, 0);
}

// Ctrl+C while OUTPUT is being written (also pressed twice) stops with status 6: the
// old file is intact and no temporary file is left.
TEST_F(CliTest, InterruptDuringTheWriteKeepsTheOldFileAndLeavesNoTemporary) {
  // A large picture with a small region: the deblur is short, the PNG write long.
  const std::string input = MakePicture("big.bmp", 4000, 3000, 3, 8);
  for (const int presses : {1, 2}) {
    const std::string out = dir + "/existing" + std::to_string(presses) + ".png";
    std::ofstream(out) << "keep me";
    // The temporary file is looked for beside the output, under a hidden name; what follows the
    // dash varies, so only the prefix is matched.
    const std::string prefix = ".existing" + std::to_string(presses) + ".png.tmp-";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      execl(kCli.c_str(), "tarnwick-cli", input.c_str(), out.c_str(), "--region", "0,0,60,60",
            "--power", "low", nullptr);
      _exit(127);
    }
    // Wait for the temporary file to appear: the write has begun.
    bool writing = false;
    // Watching for the file, rather than sleeping a fixed time, puts the signal inside the write
    // on fast and slow machines alike. It gives up after 3000 waits of 5 ms, about 15 seconds.
    for (int i = 0; i < 3000 && !writing; ++i) {
      if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
          writing = writing || std::string(e->d_name).rfind(prefix, 0) == 0;
        closedir(d);
      }
      if (!writing)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(writing);
    for (int p = 0; p < presses; ++p) {
      // The child has not been waited for yet, so its process id stays taken even if the first
      // signal has ended it, and the second cannot reach another process.
      kill(child, SIGINT);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    ASSERT_TRUE(WIFEXITED(raw)) << presses;
    EXPECT_EQ(WEXITSTATUS(raw), 6) << presses;
    EXPECT_EQ(ReadFile(out), "keep me");
    bool left = false;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        left = left || std::string(e->d_name).rfind(prefix, 0) == 0;
      closedir(d);
    }
    EXPECT_FALSE(left) << presses;
  }
}

// A full disk is named as the reason for every format (a tiny file system of its own,
// where the test may mount one).
TEST_F(CliTest, FullDiskSaysSoForEveryFormat) {
  if (std::system("unshare -m true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no private mount namespace here";
  // Noise, which no format compresses below the file system's 16 KiB.
  Pic noise;
  CBxPicBufAPI::ReinitHeap(noise.p, 400, 300, 3, 8);
  uint32_t state = 1;
  // A linear congruential generator that wraps at 32 bits. The top byte is used because the low
  // bits of such a generator repeat after short periods; the fixed start makes each run the same.
  for (int32_t i = 0; i < noise.p.byteSize; ++i)
    noise.p.data[i] = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
  const std::string input = dir + "/noise.bmp";
  SBxPicBuf none;
  CBxPicBufAPI::Init(none);
  ASSERT_EQ(TrySavePicture(noise.p, none, input, "", kFormatFromName, 90), SaveResult::kSaved);
  const std::string small = dir + "/small";
  mkdir(small.c_str(), 0755);
  // The mount lives only in the private namespace of its shell and goes away with it, so each
  // format starts on an empty 16 KiB file system.
  for (const char* name : {"out.png", "out.tif", "out.bmp", "out.jpg"}) {
    const std::string err = dir + "/err.txt";
    // With && a failed mount ends the command, so the picture does not land on the ordinary disk.
    // The stderr file lies outside the small file system, where there is room for it.
    const std::string cmd = "mount -t tmpfs -o size=16k tmpfs " + Quote(small) + " && exec " +
                            Quote(kCli) + " " + Quote(input) + " " + Quote(small + "/" + name) +
                            " --region 0,0,60,60 --quiet 2>" + Quote(err);
    const int raw = std::system(("unshare -m sh -c " + Quote(cmd)).c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << name;
    EXPECT_EQ(WEXITSTATUS(raw), 4) << name << ": " << ReadFile(err);
    EXPECT_NE(ReadFile(err).find("the disk is full"), std::string::npos)
        << name << ": " << ReadFile(err);
  }
}
