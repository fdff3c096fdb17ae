# Plays one level headless with its winning --hold schedule and fails unless the ball wins:
# exactly one level_complete event and no level_fail.
#   cmake -DINNERLINE=... -DLEVEL=N -DHOLD=RANGES -P replay_level.cmake
include(${CMAKE_CURRENT_LIST_DIR}/play_level.cmake)
play_level(out outcomes)
list(LENGTH outcomes count)
if(NOT count EQUAL 1 OR NOT outcomes MATCHES "^{\"event\":\"level_complete\"")
  message(FATAL_ERROR "level ${LEVEL} is no longer won by its replay (--hold ${HOLD}):\n"
                      "${outcomes}\n${out}")
endif()
