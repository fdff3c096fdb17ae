// A folder of the running process's own for the files a fuzz target writes its inputs to
// (the loaders read files). It lives on tmpfs where the system has one, as every input is
// written there, and is removed at exit.
#pragma once

#include <filesystem>

class ScratchFolder {
 public:
  /// Makes innerline-fuzz-WHAT-PID-XXXXXX; first removes such folders of processes that have
  /// ended (a crash or libFuzzer's fast exit skips the destructor).
  explicit ScratchFolder(const char* what);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return mPath; }

 private:
  std::filesystem::path mPath;
};
