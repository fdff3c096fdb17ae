# Loads every scene of a build list after the first (the persistent scene) on its own and fails
# with the game's own message when the loader rejects one or a level has no goal or several.
#   cmake -DINNERLINE=... -DASSETS=dir -DBUILD_LIST=dir/build.json -P check_levels.cmake
file(READ ${BUILD_LIST} build)
string(JSON scenes LENGTH "${build}" scenes)
math(EXPR last "${scenes} - 1")
set(problems "")
foreach(i RANGE 1 ${last})
  string(JSON path GET "${build}" scenes ${i})
  execute_process(
    COMMAND ${INNERLINE} --headless --scene ${ASSETS}/${path} --frames 1
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR err MATCHES "error:")
    string(APPEND problems "\n${path} (scene ${i} of the build):\n${err}")
  endif()
endforeach()
if(problems)
  # Printed as it stands: message() would wrap the loader's lines.
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "levels that do not load cleanly:${problems}")
  message(FATAL_ERROR "${BUILD_LIST}: some scenes do not load cleanly (above)")
endif()
