#pragma once

#include <cstddef>
#include <string>

namespace velmor::os {

// Names the calling thread for debuggers and `ps`. The kernel keeps at most 15 bytes, so the
// name is cut there (never inside a UTF-8 sequence); callers keep the full name for log lines.
// Returns whether the kernel accepted the name.
bool SetCurrentThreadName(const std::string& name);

// The name the kernel holds for the calling thread (empty when it cannot be read).
std::string CurrentThreadName();

// The name as the kernel can hold it: at most 15 bytes, cut at a character boundary.
std::string KernelThreadName(const std::string& name);

enum class ThreadPriority { Lowest, TimeCritical };

// Lowest: SCHED_IDLE, else nice +19. Time-critical: SCHED_FIFO (needs the privilege to do so).
// Returns whether the priority was applied.
bool SetCurrentThreadPriority(ThreadPriority priority);

// Physical processor cores: unique (package, core) pairs under the given sysfs cpu folder
// (normally "/sys/devices/system/cpu"); 0 when the topology cannot be read.
std::size_t CountPhysicalCores(const std::string& cpuFolder);

// Hardware threads of this machine; at least 1, also when the number cannot be read.
std::size_t HardwareThreadCount();

// Physical processor cores of this machine; the number of hardware threads when the topology
// is unavailable, and at least 1.
std::size_t PhysicalCoreCount();

}  // namespace velmor::os
