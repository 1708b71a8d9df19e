#include "velmor/os/Threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <utility>

namespace velmor::os {
namespace {

constexpr std::size_t kKernelNameBytes = 15;

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool ReadNumber(const std::filesystem::path& file, long& value) {
  std::ifstream stream(file);
  return static_cast<bool>(stream >> value);
}

bool IsCpuFolderName(const std::string& name) {
  if (name.size() <= 3 || name.compare(0, 3, "cpu") != 0) return false;
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::string KernelThreadName(const std::string& name) {
  if (name.size() <= kKernelNameBytes) return name;
  std::size_t length = kKernelNameBytes;
  while (length > 0 && IsUtf8Continuation(name[length])) --length;
  return name.substr(0, length);
}

bool SetCurrentThreadName(const std::string& name) {
  return pthread_setname_np(pthread_self(), KernelThreadName(name).c_str()) == 0;
}

std::string CurrentThreadName() {
  char buffer[kKernelNameBytes + 1] = {};
  if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return {};
  return buffer;
}

bool SetCurrentThreadPriority(ThreadPriority priority) {
  sched_param parameters{};
  if (priority == ThreadPriority::TimeCritical) {
    parameters.sched_priority = sched_get_priority_max(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
  }
  if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters) == 0) return true;
  // Niceness is per thread on Linux when addressed by the thread id.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19) == 0;
}

std::size_t CountPhysicalCores(const std::string& cpuFolder) {
  std::error_code error;
  std::set<std::pair<long, long>> cores;
  for (const auto& entry : std::filesystem::directory_iterator(cpuFolder, error)) {
    if (!IsCpuFolderName(entry.path().filename().string())) continue;
    long package = 0;
    long core = 0;
    const std::filesystem::path topology = entry.path() / "topology";
    if (ReadNumber(topology / "physical_package_id", package) && ReadNumber(topology / "core_id", core)) {
      cores.emplace(package, core);
    }
  }
  return cores.size();
}

std::size_t HardwareThreadCount() {
  const unsigned threads = std::thread::hardware_concurrency();
  return threads > 0 ? threads : 1;
}

std::size_t PhysicalCoreCount() {
  const std::size_t cores = CountPhysicalCores("/sys/devices/system/cpu");
  return cores > 0 ? cores : HardwareThreadCount();
}

}  // namespace velmor::os
