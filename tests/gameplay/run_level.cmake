# Runs one shipped level headless with a --hold schedule and checks that it sends exactly one
# outcome event, and that this event's line is EXPECTED (the payload in its exact order).
#   cmake -DINNERLINE=... -DLEVEL=N -DHOLD=RANGES -DEXPECTED=LINE -P run_level.cmake
include(${CMAKE_CURRENT_LIST_DIR}/play_level.cmake)
play_level(out outcomes)
list(LENGTH outcomes count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one level_complete or level_fail event, got ${count}:\n${out}")
endif()
if(NOT outcomes STREQUAL EXPECTED)
  message(FATAL_ERROR "expected\n  ${EXPECTED}\ngot\n  ${outcomes}")
endif()
