# Runs one shipped level headless with a --hold schedule and checks that it sends exactly one
# outcome event, and that this event's line is EXPECTED (the payload in its exact order).
#   cmake -DINNERLINE=... -DLEVEL=N -DHOLD=RANGES -DEXPECTED=LINE -P run_level.cmake
execute_process(
  COMMAND ${INNERLINE} --headless --level ${LEVEL} --hold ${HOLD} --events -
  OUTPUT_VARIABLE out
  RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "innerline exited with ${code}:\n${out}")
endif()
string(REGEX MATCHALL "{\"event\":\"level_(complete|fail)\"[^\n]*" outcomes "${out}")
list(LENGTH outcomes count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one level_complete or level_fail event, got ${count}:\n${out}")
endif()
if(NOT outcomes STREQUAL EXPECTED)
  message(FATAL_ERROR "expected\n  ${EXPECTED}\ngot\n  ${outcomes}")
endif()
