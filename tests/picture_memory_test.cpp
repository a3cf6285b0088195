// The memory check: the machine's free memory, the process's own limits and the
// memory limits of its control groups.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "picture/system_memory.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    std::string f = ::testing::TempDir() + "tarnwick_memory_" + std::to_string(getpid());
    mkdir(f.c_str(), 0755);
    return f;
  }();
  return folder;
}

// Writes a text file, making its folders first.
void WriteText(const std::string& path, const std::string& text) {
  for (size_t i = path.find('/', 1); i != std::string::npos; i = path.find('/', i + 1))
    mkdir(path.substr(0, i).c_str(), 0755);
  std::ofstream(path) << text;
}

constexpr uint64_t kMiB = 1024 * 1024;

// A fake system under `root`: mountinfo and cgroup of this process, plus the group
// folders of the given hierarchy.
struct FakeSystem {
  std::string root;
  explicit FakeSystem(const std::string& name) : root(Folder() + "/" + name) {}
  void File(const std::string& path, const std::string& text) { WriteText(root + path, text); }
};

}  // namespace

TEST(SystemMemory, ControlGroupV2RoomIsTheTightestAncestorLimitLessUsage) {
  FakeSystem s("v2");
  s.File("/proc/self/mountinfo",
         "22 1 0:21 / /sys rw - sysfs sysfs rw\n"
         "30 22 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n");
  s.File("/proc/self/cgroup", "0::/app.slice/run.scope\n");
  const std::string top = "/sys/fs/cgroup";
  // The group itself is unlimited; its parent allows 600 MiB of which 400 are used,
  // 150 of them by reclaimable file cache.
  s.File(top + "/app.slice/run.scope/memory.max", "max\n");
  s.File(top + "/app.slice/run.scope/memory.current", std::to_string(100 * kMiB));
  s.File(top + "/app.slice/memory.max", std::to_string(600 * kMiB));
  s.File(top + "/app.slice/memory.current", std::to_string(400 * kMiB));
  s.File(top + "/app.slice/memory.stat",
         "anon 1\nfile 2\ninactive_file " + std::to_string(150 * kMiB) + "\n");
  EXPECT_EQ(CgroupMemoryRoomBytes(s.root), 350 * kMiB);

  // Over its limit, a group has no room at all.
  s.File(top + "/app.slice/run.scope/memory.max", std::to_string(50 * kMiB));
  EXPECT_EQ(CgroupMemoryRoomBytes(s.root), 0u);
}

TEST(SystemMemory, ControlGroupV1RoomFollowsTheMountedPartOfTheHierarchy) {
  FakeSystem s("v1");
  // A container's view: the memory hierarchy is mounted from /docker/abc, and the
  // process's group is given from the hierarchy's root.
  s.File("/proc/self/mountinfo",
         "40 30 0:35 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"
         "41 30 0:36 /docker/abc /sys/fs/cgroup/cpu ro - cgroup cgroup rw,cpu,cpuacct\n");
  s.File("/proc/self/cgroup", "5:cpu,cpuacct:/docker/abc\n4:memory:/docker/abc\n");
  const std::string group = "/sys/fs/cgroup/memory";
  s.File(group + "/memory.limit_in_bytes", std::to_string(512 * kMiB));
  s.File(group + "/memory.usage_in_bytes", std::to_string(200 * kMiB));
  s.File(group + "/memory.stat", "total_inactive_file " + std::to_string(8 * kMiB) + "\n");
  EXPECT_EQ(CgroupMemoryRoomBytes(s.root), 320 * kMiB);
}

TEST(SystemMemory, NoLimitedGroupMeansNoControlGroupLimit) {
  FakeSystem none("none");
  none.File("/proc/self/mountinfo", "22 1 0:21 / /sys rw - sysfs sysfs rw\n");
  none.File("/proc/self/cgroup", "0::/\n");
  EXPECT_EQ(CgroupMemoryRoomBytes(none.root), UINT64_MAX);

  FakeSystem unlimited("unlimited");
  unlimited.File("/proc/self/mountinfo", "30 22 0:26 / /cg rw - cgroup2 cgroup2 rw\n");
  unlimited.File("/proc/self/cgroup", "0::/user\n");
  unlimited.File("/cg/user/memory.max", "max\n");
  unlimited.File("/cg/user/memory.current", "12345\n");
  EXPECT_EQ(CgroupMemoryRoomBytes(unlimited.root), UINT64_MAX);
}

TEST(SystemMemory, AddressSpaceLimitBoundsTheAvailableMemory) {
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  std::ifstream status("/proc/self/status");
  std::string line;
  uint64_t used = 0;
  while (std::getline(status, line))
    if (line.compare(0, 7, "VmSize:") == 0)
      used = std::stoull(line.substr(7)) * 1024;
  ASSERT_GT(used, 0u);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < used + 64 * kMiB)
    GTEST_SKIP() << "the hard address-space limit leaves no room for this test";

  struct rlimit tight = saved;
  tight.rlim_cur = used + 64 * kMiB;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  const uint64_t available = AvailableMemoryBytes();
  // Room for the stacks and heaps of fewer threads than asked for; none is wanted
  // once the run's own needs fill the room.
  const int threads = ThreadsWithinAddressSpace(64, 0);
  const int threadsAfterRun = ThreadsWithinAddressSpace(0, 60 * kMiB);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  EXPECT_LE(available, 64 * kMiB);
  EXPECT_GT(available, 32 * kMiB);
  EXPECT_EQ(threads, 1);
  EXPECT_EQ(threadsAfterRun, 1);
  if (saved.rlim_cur == RLIM_INFINITY) {
    EXPECT_EQ(ThreadsWithinAddressSpace(64, 0), 64);
    EXPECT_EQ(ThreadsWithinAddressSpace(0, 0), 0);
  }
}
