/*
 * Two independent routes to an instruction count. The class keeps one perf descriptor for its
 * lifetime, which Start resets and enables and Stop disables and reads. The function instead runs
 * this executable under callgrind through a shell and parses the total from its output.
 */
#include "InstructionCount.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vost::bench {

namespace {

constexpr const char* kCollected = "Collected : ";

/// The path of this program; empty when it cannot be read.
std::string SelfPath() {
  char self[4096];
  // readlink adds no terminator, so one byte is kept back for it.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  self[length] = 0;
  return self;
}

}  // namespace

CInstructionCounter::CInstructionCounter() {
  perf_event_attr attr;
  std::memset(&attr, 0, sizeof attr);
  attr.type = PERF_TYPE_HARDWARE;
  attr.size = sizeof attr;
  attr.config = PERF_COUNT_HW_INSTRUCTIONS;
  attr.disabled = 1;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  // Pid 0 with cpu -1 follows the calling thread across processors; a failed open leaves -1, which
  // the other methods test.
  m_iFile = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

CInstructionCounter::~CInstructionCounter() {
  if (m_iFile >= 0) close(m_iFile);
}

void CInstructionCounter::Start() {
  if (m_iFile < 0) return;
  ioctl(m_iFile, PERF_EVENT_IOC_RESET, 0);
  ioctl(m_iFile, PERF_EVENT_IOC_ENABLE, 0);
}

std::uint64_t CInstructionCounter::Stop() {
  if (m_iFile < 0) return 0;
  ioctl(m_iFile, PERF_EVENT_IOC_DISABLE, 0);
  std::uint64_t count = 0;
  // With read_format zero, the kernel returns a single 64-bit value.
  if (read(m_iFile, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return 0;
  return count;
}

double CountChildInstructions(const char* name, const char* argument, const char* function) {
  const std::string self = SelfPath();
  if (self.empty() || std::system("command -v valgrind > /dev/null 2>&1") != 0) return -1;
  // Callgrind's summary goes to the log (stderr); the profile is not kept.
  const std::string command =
      std::string("valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='") + function + "' '" +
      self + "' --vost_child=" + name + " '" + argument + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  double collected = -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    // A line ending in "Collected : 5120" yields 5120; a later match replaces it.
    if (const char* at = std::strstr(line, kCollected)) collected = std::strtod(at + std::strlen(kCollected), nullptr);
  }
  // A nonzero exit status discards even a parsed count.
  return pclose(pipe) == 0 ? collected : -1;
}

}  // namespace vost::bench
