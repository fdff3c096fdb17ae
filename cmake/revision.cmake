# Writes the source revision into a header for `innerline --version`. Run at every build (see the
# innerline_revision target in CMakeLists.txt): `git describe` of the source tree, "-dirty" when it
# has uncommitted changes, "unknown" outside a git checkout. The header is rewritten only when the
# text changes, so an unchanged tree rebuilds nothing.
#   cmake -DSOURCE_DIR=<repo> -DOUTPUT=<file> -P cmake/revision.cmake
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE _revision OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _result ERROR_QUIET)
if(NOT _result EQUAL 0 OR _revision STREQUAL "")
  set(_revision "unknown")
endif()
set(_text "// Written by cmake/revision.cmake at build time.\n#pragma once\n#define INNERLINE_REVISION \"${_revision}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${OUTPUT}" "${_text}")
endif()
