# Warnings on our own code only; third-party headers come in as system includes. They are
# errors only with INNERLINE_WERROR, which the development presets and CI set: a packager's or
# a new contributor's plain build must not fail on a new compiler's new warning.
option(INNERLINE_WERROR "Treat warnings as errors (set by the presets and CI)" OFF)

function(innerline_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Woverloaded-virtual -Wnull-dereference)
  if(INNERLINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12 reports a false -Wrestrict inside libstdc++'s string concatenation at -O2 (GCC bug
    # 105329); keep it a warning so optimised builds still succeed.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
endfunction()
