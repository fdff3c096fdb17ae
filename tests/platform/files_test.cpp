/*
 * Checks that reading a whole file or pipe into memory ends and stays within a byte cap.
 * ReadWholeFile takes a path and refuses whatever is not a regular file; ReadToEnd takes an open
 * descriptor, so a pipe is fine there. Both return the text, or nothing with a reason. The file
 * cases are rows of a table, each with a function that builds the thing to read in a fresh folder.
 */
#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

#include "support/temp_dir.h"

namespace {
// Exactly one of contents and error is set in each row. An empty string is still a set contents,
// so the empty file has to be read successfully and give "".
struct ReadCase {
  const char* name;
  // Makes the thing to read inside `dir` and returns its path.
  std::filesystem::path (*make)(TempDir& dir);
  std::uintmax_t maxBytes;
  const char* contents;  // expected contents, or null when the read must fail
  const char* error;     // expected reason when it fails
};

std::filesystem::path TenBytes(TempDir& dir) {
  dir.Write("ten.json", "0123456789");
  return dir / "ten.json";
}

const ReadCase kReadCases[] = {
    {"regular file", TenBytes, kMaxReadBytes, "0123456789", nullptr},
    {"file exactly at the cap", TenBytes, 10, "0123456789", nullptr},
    {"file one byte over the cap", TenBytes, 9, nullptr, "is larger than 9 bytes"},
    {"file over a cap in mebibytes",
     [](TempDir& dir) {
       // One byte over 1 MiB; a cap of whole mebibytes is worded in MiB, where the cap of 9 is
       // worded in bytes.
       dir.Write("big.json", std::string((1u << 20) + 1, ' '));
       return dir / "big.json";
     },
     1u << 20, nullptr, "is larger than 1 MiB"},
    {"empty file",
     [](TempDir& dir) {
       dir.Write("empty.json", "");
       return dir / "empty.json";
     },
     kMaxReadBytes, "", nullptr},
    {"missing file", [](TempDir& dir) { return dir / "missing.json"; }, kMaxReadBytes, nullptr,
     "cannot be read"},
    {"directory",
     [](TempDir& dir) {
       std::filesystem::create_directory(dir / "scene.json");
       return dir / "scene.json";
     },
     kMaxReadBytes, nullptr, "is not a regular file"},
    // Opening a FIFO with no writer would block, and reading /dev/zero would never end.
    {"FIFO without a writer",
     [](TempDir& dir) {
       const std::filesystem::path fifo = dir / "pipe.json";
       EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
       return fifo;
     },
     kMaxReadBytes, nullptr, "is not a regular file"},
    {"endless device", [](TempDir&) { return std::filesystem::path("/dev/zero"); }, kMaxReadBytes,
     nullptr, "is not a regular file"},
    {"link to an endless device",
     [](TempDir& dir) {
       // The check has to look at what the link leads to, not at the link.
       std::filesystem::create_symlink("/dev/zero", dir / "store.json");
       return dir / "store.json";
     },
     kMaxReadBytes, nullptr, "is not a regular file"},
};
}  // namespace

TEST(ReadWholeFile, ReadsOnlyRegularFilesWithinTheCap) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path path = c.make(dir);
    std::string error;
    const std::optional<std::string> text = ReadWholeFile(path, &error, c.maxBytes);
    if (c.contents) {
      ASSERT_TRUE(text) << error;
      EXPECT_EQ(*text, c.contents);
    } else {
      EXPECT_FALSE(text);
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(ReadToEnd, ReadsAPipeUpToTheCap) {
  for (const auto& [written, cap, expected, error] :
       {std::tuple<std::string, std::uintmax_t, const char*, const char*>{"0123456789", 10,
                                                                          "0123456789", ""},
        {"0123456789", 9, nullptr, "is larger than 9 bytes"}}) {
    SCOPED_TRACE(cap);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Ten bytes fit in the pipe's buffer, so this write does not wait for a reader.
    ASSERT_EQ(::write(fds[1], written.data(), written.size()),
              static_cast<ssize_t>(written.size()));
    ::close(fds[1]);
    std::string why;
    // The write end is closed by now, so the reader meets the end of the data after ten bytes.
    // With it open, a read within the cap would wait for more.
    const std::optional<std::string> text = ReadToEnd(fds[0], &why, cap);
    ::close(fds[0]);
    if (expected) {
      ASSERT_TRUE(text) << why;
      EXPECT_EQ(*text, expected);
    } else {
      EXPECT_FALSE(text);
      EXPECT_EQ(why, error);
    }
  }
}
