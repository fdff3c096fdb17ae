#include "platform/core/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

// Temp files of WriteFileAtomically: `<file>.tmp-` and six letters or digits.
static constexpr const char* kTempInfix = ".tmp-";
static constexpr size_t kTempSuffixLength = 6;

// Retries on EINTR and goes on after short writes; false (errno set) on any other failure.
static bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {  // no progress and no error: give up rather than spin
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

static int FsyncRetrying(int fd) {
  int r;
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  return r;
}

// Six letters or digits for a temp file's name. Reseeded in a forked child, so parent and child
// do not walk the same names (O_EXCL would keep them apart anyway, at the cost of retries).
static std::string TempSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng;
  thread_local pid_t seededFor = 0;
  if (seededFor != ::getpid()) {
    seededFor = ::getpid();
    std::random_device rd;
    rng.seed((static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(seededFor));
  }
  std::string s(kTempSuffixLength, 'x');
  for (char& c : s) c = kChars[rng() % (sizeof kChars - 1)];
  return s;
}

// Creates `<path>.tmp-XXXXXX`, a name no other writer holds (O_EXCL); -1 with errno on failure.
static int CreateTempFile(const std::filesystem::path& path, std::filesystem::path& tmp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = path.string() + kTempInfix + TempSuffix();
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is still EEXIST
}

static bool Fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents,
                         WriteFault fault, std::string* error) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path tmp;
  const int fd = CreateTempFile(path, tmp);
  if (fd < 0) return Fail(error, "cannot create a temporary file beside it", errno);
  // The faults leave the temp file behind, as a crash at that point would.
  if (fault == WriteFault::AfterOpen) {
    ::close(fd);
    return Fail(error, "interrupted after creating " + tmp.filename().string(), EINTR);
  }
  const size_t size = fault == WriteFault::HalfWritten ? contents.size() / 2 : contents.size();
  bool ok = WriteAll(fd, contents.data(), size);
  if (fault == WriteFault::HalfWritten) {
    ::close(fd);
    return Fail(error, "interrupted while writing " + tmp.filename().string(), EINTR);
  }
  std::string step = "cannot write " + tmp.filename().string();
  if (ok && FsyncRetrying(fd) != 0) {
    ok = false;
    step = "cannot flush " + tmp.filename().string() + " to disk";
  }
  int err = errno;
  if (::close(fd) != 0 && ok) {  // close is not retried: on Linux the descriptor is gone anyway
    ok = false;
    err = errno;
    step = "cannot close " + tmp.filename().string();
  }
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    return Fail(error, step, err);
  }
  if (fault == WriteFault::BeforeRename)
    return Fail(error, "interrupted before renaming " + tmp.filename().string(), EINTR);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    std::filesystem::remove(tmp, ec);
    return Fail(error, "cannot rename " + tmp.filename().string() + " over it", err);
  }
  // Make the rename itself durable.
  const std::string dir = path.has_parent_path() ? path.parent_path().string() : ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    FsyncRetrying(dfd);
    ::close(dfd);
  }
  return true;
}

// Whether `name` is `<file>.tmp` (what builds before the unique names left) or
// `<file>.tmp-XXXXXX` with six letters or digits, as CreateTempFile makes.
static bool IsTempNameOf(const std::string& name, const std::string& file) {
  const std::string prefix = file + ".tmp";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  if (rest.empty()) return true;
  if (rest.size() != 1 + kTempSuffixLength || rest[0] != '-') return false;
  return std::all_of(rest.begin() + 1, rest.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

int RemoveAbandonedTempFiles(const std::filesystem::path& path, std::chrono::seconds age) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  const std::string file = path.filename().string();
  const auto now = std::filesystem::file_time_type::clock::now();
  std::error_code ec;
  int removed = 0;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (!IsTempNameOf(it->path().filename().string(), file)) continue;
    // Only plain files: never a folder, and a symlink is not followed.
    if (it->symlink_status(entryError).type() != std::filesystem::file_type::regular) continue;
    const auto written = it->last_write_time(entryError);
    if (entryError || now - written < age) continue;
    if (std::filesystem::remove(it->path(), entryError)) ++removed;
  }
  return removed;
}

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}
