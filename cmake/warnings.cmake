# Warnings as errors on our own code only; third-party headers come in as system includes.
function(innerline_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Woverloaded-virtual -Wnull-dereference -Werror)
  # GCC 12 reports a false -Wrestrict inside libstdc++'s string concatenation at -O2 (GCC bug
  # 105329); keep it a warning so optimised builds still succeed.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()
