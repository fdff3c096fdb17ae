/*
 * Writes text lines through C stdio and keeps the first failure. WriteLine and Flush both pass
 * their result to Check, which stores the failure and its errno. After that neither touches the
 * stream again, and FailureMessage turns the stored reason into text.
 */
#include "app/output_file.h"

#include <cerrno>
#include <cstring>

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& target, std::string what,
                                             std::string& error) {
  if (target == "-")
    return std::unique_ptr<OutputFile>(new OutputFile(stdout, false, target, std::move(what)));
  FILE* f = std::fopen(target.c_str(), "w");
  if (!f) {
    error = "cannot write the " + what + " to " + target + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(f, true, target, std::move(what)));
}

OutputFile::~OutputFile() {
  if (mOwned) std::fclose(mFile);
}

bool OutputFile::Check(bool ok) {
  // Later failures leave mErrno alone, so the message names the first cause.
  if (!ok && !mFailed) {
    mFailed = true;
    mErrno = errno;
  }
  return !mFailed;
}

bool OutputFile::WriteLine(std::string_view line) {
  if (mFailed) return false;
  // A short write skips the newline, and either failing part fails the line.
  const bool ok = std::fwrite(line.data(), 1, line.size(), mFile) == line.size() &&
                  std::fputc('\n', mFile) != EOF;
  return Check(ok);
}

bool OutputFile::Flush() {
  if (mFailed) return false;
  return Check(std::fflush(mFile) == 0);
}

std::string OutputFile::FailureMessage() const {
  const std::string to = mTarget == "-" ? "the standard output" : mTarget;
  return "cannot write the " + mWhat + " to " + to + ": " +
         (mErrno ? std::strerror(mErrno) : "the write failed");
}
