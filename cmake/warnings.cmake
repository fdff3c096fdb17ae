# Warnings as errors on our own code only; third-party headers come in as system includes.
function(innerline_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Woverloaded-virtual -Wnull-dereference -Werror)
endfunction()
