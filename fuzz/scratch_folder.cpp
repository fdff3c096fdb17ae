/*
 * Gives a fuzz target a folder that no other process shares. The constructor sweeps up leftovers
 * before making its own, and the process ID in each name tells a running owner's folder from an
 * abandoned one.
 */
#include "scratch_folder.h"

#include <unistd.h>

#include <string>

#include "fuzz_targets.h"

namespace {

constexpr const char* kPrefix = "innerline-fuzz-";

std::filesystem::path Base() {
  const std::filesystem::path shm = "/dev/shm";
  return std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
}

/// Removes the folders of processes that no longer run: innerline-fuzz-WHAT-PID-XXXXXX.
void RemoveAbandoned(const std::filesystem::path& base) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    // Read from the right, so WHAT may itself hold hyphens: in innerline-fuzz-scene-412-aB3dE9,
    // end is the hyphen before aB3dE9 and start the one before 412, which leaves "412".
    const size_t end = name.rfind('-');
    const size_t start = end == std::string::npos ? end : name.rfind('-', end - 1);
    if (start == std::string::npos) continue;
    const std::string pid = name.substr(start + 1, end - start - 1);
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::filesystem::exists("/proc/" + pid, ec)) continue;
    std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace

ScratchFolder::ScratchFolder(const char* what) {
  const std::filesystem::path base = Base();
  RemoveAbandoned(base);
  std::string pattern =
      (base / (kPrefix + std::string(what) + "-" + std::to_string(getpid()) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
  if (!mkdtemp(pattern.data())) FuzzFailure(what, "cannot make a scratch folder");
  mPath = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code a failed removal is ignored; an exception leaving a destructor would end
  // the program.
  std::error_code ignored;
  std::filesystem::remove_all(mPath, ignored);
}
