// The program's version and the source revision it was built from, for `innerline --version`.
#pragma once

#include <string>

/// "innerline 0.1.0 (revision 1a2b3c4d5e6f)": the project version from CMakeLists.txt and
/// `git describe` of the source tree at build time ("-dirty" with uncommitted changes).
std::string VersionLine();
