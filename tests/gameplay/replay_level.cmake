# Plays one level headless with its winning --hold schedule and fails unless the ball wins:
# exactly one level_complete event and no level_fail.
#   cmake -DINNERLINE=... -DLEVEL=N -DHOLD=RANGES -P replay_level.cmake
execute_process(
  COMMAND ${INNERLINE} --headless --level ${LEVEL} --hold ${HOLD} --events -
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "level ${LEVEL}: innerline exited with ${code}:\n${err}${out}")
endif()
string(REGEX MATCHALL "{\"event\":\"level_(complete|fail)\"[^\n]*" outcomes "${out}")
list(LENGTH outcomes count)
if(NOT count EQUAL 1 OR NOT outcomes MATCHES "^{\"event\":\"level_complete\"")
  message(FATAL_ERROR "level ${LEVEL} is no longer won by its replay (--hold ${HOLD}):\n"
                      "${outcomes}\n${out}")
endif()
