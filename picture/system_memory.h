// How much memory this process may still allocate, for the checks made before large
// pictures and runs are allocated.
//
// Portable header: no platform header is included. On Linux the figure comes from
// /proc and the process's limits; on Windows from GlobalMemoryStatusEx.
#pragma once

#include <cstdint>
#include <string>

// Bytes that a new allocation may take without pushing the machine or the process out
// of memory: the smallest of
//  - the machine's available memory plus free swap (Windows: the commit still free),
//  - the room left under the process's address-space and data limits (ulimit -v,
//    ulimit -d; Windows: the free virtual address space),
//  - the room left under the memory limit of the process's control group and of every
//    group above it (cgroup v2 memory.max - memory.current, cgroup v1
//    memory.limit_in_bytes - memory.usage_in_bytes).
// UINT64_MAX when nothing at all is known.
uint64_t AvailableMemoryBytes();

// The room left under the process's address-space and data limits alone (ulimit -v,
// ulimit -d); UINT64_MAX when neither is set. Thread stacks and the C library's
// per-thread heaps are reserved from it even before they are touched, so a tight
// limit stops new threads from starting long before the memory is used.
uint64_t AddressSpaceRoomBytes();

// The number of worker threads to ask for so that their stacks and heaps fit in the
// address space that is left once `reservedBytes` (the run's own allocations) are
// taken: `wanted` (0: all cores) when there is no address-space limit or it leaves
// room for them all, otherwise fewer, at least 1. A thread that cannot start would end
// the process from inside the thread scheduler, where no caller can catch it.
int ThreadsWithinAddressSpace(int wanted, uint64_t reservedBytes);

// The control-group part of the above on its own: the smallest room (limit minus
// usage, 0 when over the limit) among the memory-limited groups that hold this
// process, UINT64_MAX when none is limited or none is found. Every file is looked up
// under `root` ("" for the running system; tests pass a folder holding proc/self/cgroup,
// proc/self/mountinfo and the group folders that mountinfo names). Linux only;
// UINT64_MAX elsewhere.
uint64_t CgroupMemoryRoomBytes(const std::string& root);
