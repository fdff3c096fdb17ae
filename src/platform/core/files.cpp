#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

namespace {
std::string SizeText(std::uintmax_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// A failed read: no text, and why in `error` when the caller asked.
std::optional<std::string> ReadFailed(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

// Closes the descriptor on every path out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};
}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error,
                                         std::uintmax_t maxBytes) {
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer; the
  // type check below refuses it before any read.
  const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return ReadFailed(error, "cannot be read");
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return ReadFailed(error, "cannot be read");
  if (!S_ISREG(info.st_mode)) return ReadFailed(error, "is not a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    return ReadFailed(error, "is larger than " + SizeText(maxBytes));
  // Read to the end rather than trusting the size: the file may change while it is read.
  return ReadToEnd(file.fd, error, maxBytes, static_cast<size_t>(info.st_size));
}

std::optional<std::string> ReadToEnd(int fd, std::string* error, std::uintmax_t maxBytes,
                                     size_t expectedBytes) {
  std::string text;
  text.reserve(expectedBytes);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadFailed(error, "cannot be read");
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > maxBytes) return ReadFailed(error, "is larger than " + SizeText(maxBytes));
  }
  return text;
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
