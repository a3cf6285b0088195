#include "picture/system_memory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Address space that one worker thread may take: the scheduler's default stack
// (4 MiB) and the heap that the C library may reserve for a new thread (64 MiB on
// 64-bit Linux), with some slack.
constexpr uint64_t kThreadAddressSpaceBytes = 72ull << 20;

}  // namespace

int ThreadsWithinAddressSpace(int wanted, uint64_t reservedBytes) {
  const uint64_t room = AddressSpaceRoomBytes();
  if (room == UINT64_MAX)
    return wanted;
  const int cores = std::max(1, int(std::thread::hardware_concurrency()));
  const int asked = wanted > 0 ? wanted : cores;
  const uint64_t left = room > reservedBytes ? room - reservedBytes : 0;
  const uint64_t fit = std::max<uint64_t>(1, left / kThreadAddressSpaceBytes);
  return fit >= uint64_t(asked) ? wanted : int(fit);
}

#ifdef _WIN32

// ---- Windows ---------------------------------------------------------------------------
// The one place of the portable core that includes a Win32 header; compiled only by
// the Windows build.
#include <windows.h>

// The commit that is still free (physical memory plus page file, the analogue of
// available memory plus free swap) and the process's free address space.
uint64_t AvailableMemoryBytes() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status))
    return UINT64_MAX;
  return std::min<uint64_t>(status.ullAvailPageFile, status.ullAvailVirtual);
}

// A 64-bit process has terabytes of address space; ullAvailVirtual binds a 32-bit one.
uint64_t AddressSpaceRoomBytes() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status))
    return UINT64_MAX;
  return status.ullAvailVirtual;
}

uint64_t CgroupMemoryRoomBytes(const std::string&) {
  return UINT64_MAX;
}

#else

// ---- Linux -----------------------------------------------------------------------------
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Available memory plus free swap from /proc/meminfo, or the physical memory when the
// kernel does not give MemAvailable.
uint64_t MachineMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t value = 0, available = 0, swapFree = 0;
  bool found = false;
  while (meminfo >> key >> value) {
    if (key == "MemAvailable:") {
      available = value * 1024;
      found = true;
    } else if (key == "SwapFree:") {
      swapFree = value * 1024;
    }
    meminfo.ignore(256, '\n');
  }
  if (found)
    return available + swapFree;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : UINT64_MAX;
}

// A "Key:   123 kB" line of /proc/self/status, in bytes; UINT64_MAX when missing.
uint64_t StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t keyLength = std::char_traits<char>::length(key);
  while (std::getline(status, line)) {
    if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':')
      return std::strtoull(line.c_str() + keyLength + 1, nullptr, 10) * 1024;
  }
  return UINT64_MAX;
}

// The room left under a soft resource limit, given what the process already uses of
// it; UINT64_MAX when unlimited.
uint64_t LimitRoom(int resource, const char* statusKey) {
  struct rlimit limit;
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return UINT64_MAX;
  const uint64_t used = StatusBytes(statusKey);
  if (used == UINT64_MAX)
    return uint64_t(limit.rlim_cur);
  return uint64_t(limit.rlim_cur) > used ? uint64_t(limit.rlim_cur) - used : 0;
}

bool ReadNumber(const std::string& path, uint64_t& value) {
  std::ifstream file(path);
  std::string text;
  if (!(file >> text) || text.empty() || text[0] < '0' || text[0] > '9')
    return false;  // missing, or "max"
  value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

// A "key value" line of a memory.stat file; 0 when missing.
uint64_t StatValue(const std::string& path, const std::string& wanted) {
  std::ifstream file(path);
  std::string key;
  uint64_t value;
  while (file >> key >> value) {
    if (key == wanted)
      return value;
  }
  return 0;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator))
    parts.push_back(part);
  return parts;
}

bool HasItem(const std::string& list, const std::string& item) {
  for (const std::string& part : Split(list, ','))
    if (part == item)
      return true;
  return false;
}

// One mounted control-group hierarchy that holds the memory controller.
struct MemoryHierarchy {
  bool v2;
  std::string mountRoot;   // the part of the hierarchy that the mount shows
  std::string mountPoint;  // where it is mounted
};

std::vector<MemoryHierarchy> MemoryHierarchies(const std::string& root) {
  std::vector<MemoryHierarchy> found;
  std::ifstream mountinfo(root + "/proc/self/mountinfo");
  std::string line;
  while (std::getline(mountinfo, line)) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos)
      continue;
    std::istringstream head(line.substr(0, dash)), tail(line.substr(dash + 3));
    std::string id, parent, device, mountRoot, mountPoint, type, source, superOptions;
    if (!(head >> id >> parent >> device >> mountRoot >> mountPoint) || !(tail >> type >> source))
      continue;
    tail >> superOptions;
    if (type == "cgroup2")
      found.push_back({true, mountRoot, mountPoint});
    else if (type == "cgroup" && HasItem(superOptions, "memory"))
      found.push_back({false, mountRoot, mountPoint});
  }
  return found;
}

// The smallest room among the groups from `folder` up to `top`, both included.
uint64_t RoomUpFrom(std::string folder, const std::string& top, bool v2) {
  uint64_t room = UINT64_MAX;
  for (;;) {
    uint64_t limit, usage;
    if (ReadNumber(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes"), limit) &&
        ReadNumber(folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes"), usage)) {
      // Inactive file cache is given back under pressure, so it does not fill the
      // group (the figure that container tools show as the usage).
      const uint64_t cache =
          StatValue(folder + "/memory.stat", v2 ? "inactive_file" : "total_inactive_file");
      usage = usage > cache ? usage - cache : 0;
      room = std::min(room, limit > usage ? limit - usage : 0);
    }
    if (folder.size() <= top.size())
      break;
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos || slash < top.size())
      break;
    folder.resize(std::max(slash, top.size()));
  }
  return room;
}

}  // namespace

uint64_t CgroupMemoryRoomBytes(const std::string& root) {
  const std::vector<MemoryHierarchy> hierarchies = MemoryHierarchies(root);
  if (hierarchies.empty())
    return UINT64_MAX;
  uint64_t room = UINT64_MAX;
  std::ifstream groups(root + "/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    // hierarchy-id:controllers:path; the unified (v2) hierarchy has id 0 and no controllers
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos)
      continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
    if (!v2 && !HasItem(controllers, "memory"))
      continue;
    for (const MemoryHierarchy& h : hierarchies) {
      if (h.v2 != v2)
        continue;
      // The group's path is given from the hierarchy's root; the mount may show only a
      // part of it.
      std::string relative = path;
      if (h.mountRoot != "/" && relative.compare(0, h.mountRoot.size(), h.mountRoot) == 0)
        relative = relative.substr(h.mountRoot.size());
      if (relative == "/")
        relative.clear();
      const std::string top = root + h.mountPoint;
      room = std::min(room, RoomUpFrom(top + relative, top, v2));
    }
  }
  return room;
}

uint64_t AddressSpaceRoomBytes() {
  return std::min(LimitRoom(RLIMIT_AS, "VmSize"), LimitRoom(RLIMIT_DATA, "VmData"));
}

uint64_t AvailableMemoryBytes() {
  return std::min({MachineMemoryBytes(), AddressSpaceRoomBytes(), CgroupMemoryRoomBytes("")});
}

#endif
