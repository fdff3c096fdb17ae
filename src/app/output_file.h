// An output named on the command line (--trace, --events): "-" is stdout, anything else a file
// of ours. A write that fails (a full disk, a closed pipe) is remembered with its reason, so the
// run can stop and say so instead of ending as if everything had been written.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class OutputFile {
 public:
  /// `what` names the output in messages ("trace", "events"). Null, with `error` set to the
  /// message, when the file cannot be opened for writing.
  static std::unique_ptr<OutputFile> Open(const std::string& target, std::string what,
                                          std::string& error);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Writes `line` and a newline (buffered). False once any write has failed.
  bool WriteLine(std::string_view line);
  /// Hands the buffered lines to the system. False once any write has failed.
  bool Flush();
  bool failed() const { return mFailed; }
  /// "cannot write the trace to FILE: REASON", for the first failed write.
  std::string FailureMessage() const;

 private:
  OutputFile(FILE* file, bool owned, std::string target, std::string what)
      : mFile(file), mOwned(owned), mTarget(std::move(target)), mWhat(std::move(what)) {}
  bool Check(bool ok);

  FILE* mFile;
  bool mOwned;  // closed here; stdout is left open
  std::string mTarget;
  std::string mWhat;
  bool mFailed = false;
  int mErrno = 0;  // the reason of the first failure
};
