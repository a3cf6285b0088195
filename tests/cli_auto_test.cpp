// tarnwick-cli --auto and --focus auto: the chosen settings are printed and used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kCli = std::string(TARNWICK_BIN_DIR) + "/tarnwick-cli";
const std::string kCamera = std::string(TARNWICK_SAMPLES_DIR) + "/camera.png";

struct CliAuto : ::testing::Test {
  std::string dir;
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-cli-auto-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Runs the tool with these arguments; returns the exit status and fills `err`.
  int Run(const std::string& args, std::string& err) {
    const std::string errFile = dir + "/stderr.txt";
    const int raw =
        std::system(("'" + kCli + "' " + args + " >/dev/null 2>'" + errFile + "'").c_str());
    std::ifstream in(errFile);
    std::stringstream s;
    s << in.rdbuf();
    err = s.str();
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  bool Written(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
  }
};

}  // namespace

TEST_F(CliAuto, PrintsTheChoiceAndWritesTheResult) {
  const std::regex full(
      "tarnwick-cli: chose --focus ([0-9]+) --method (progressive|smoothing) "
      "--power (low|medium|high) --noise (clear|medium|noisy)\n");
  std::smatch m;
  std::string err;
  // Under --quiet too, the one line of the choice is printed.
  const std::string out = dir + "/auto.png";
  ASSERT_EQ(Run("'" + kCamera + "' '" + out + "' --auto --quiet", err), 0) << err;
  ASSERT_TRUE(std::regex_match(err, m, full)) << err;
  const int level = std::stoi(m[1]);
  EXPECT_GE(level, 1);
  EXPECT_LE(level, 50);
  EXPECT_TRUE(Written(out));

  // What the command line fixes stays: the level with --auto, method and power with
  // --focus auto.
  ASSERT_EQ(Run("'" + kCamera + "' '" + dir + "/a.png' --auto --focus 9 --method smoothing", err),
            0);
  ASSERT_TRUE(std::regex_match(err, m, full)) << err;
  EXPECT_EQ(m[1], "9");
  EXPECT_EQ(m[2], "smoothing");
  ASSERT_EQ(Run("'" + kCamera + "' '" + dir + "/b.png' --focus auto --power high --quiet", err), 0);
  ASSERT_TRUE(std::regex_match(err, m, full)) << err;
  EXPECT_EQ(m[2], "progressive");
  EXPECT_EQ(m[3], "high");
  EXPECT_EQ(m[4], "medium");

  // Motion: no level to choose.
  ASSERT_EQ(Run("'" + kCamera + "' '" + dir + "/c.png' --auto --motion '10,10 22,14' --quiet", err),
            0);
  EXPECT_TRUE(
      std::regex_match(err, std::regex("tarnwick-cli: chose --method (progressive|smoothing) "
                                       "--power (low|medium|high) --noise (clear|medium|noisy)\n")))
      << err;
  EXPECT_TRUE(Written(dir + "/c.png"));

  // Without --auto nothing is printed; --focus auto with --motion is refused.
  ASSERT_EQ(Run("'" + kCamera + "' '" + dir + "/d.png' --quiet", err), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(Run("'" + kCamera + "' '" + dir + "/e.png' --focus auto --motion '1,1 5,5'", err), 2);
  EXPECT_EQ(Run("'" + kCamera + "' '" + dir + "/e.png' --focus sharp", err), 2);
}
