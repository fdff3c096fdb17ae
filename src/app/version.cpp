#include "app/version.h"

#include "innerline_revision.h"  // generated at build time by cmake/revision.cmake

std::string VersionLine() {
  return std::string("innerline ") + INNERLINE_VERSION + " (revision " + INNERLINE_REVISION + ")";
}
