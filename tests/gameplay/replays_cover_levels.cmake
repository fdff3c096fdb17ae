# Fails unless replays.json holds a schedule for every playable level of the build list (all
# scenes but the persistent one first and the placeholder last), and for no other.
#   cmake -DBUILD_LIST=assets/build.json -DREPLAYS=assets/levels/replays.json -P ...
file(READ ${BUILD_LIST} build)
file(READ ${REPLAYS} replays)
string(JSON scenes LENGTH "${build}" scenes)
math(EXPR levels "${scenes} - 2")
string(JSON entries LENGTH "${replays}")
set(missing "")
foreach(n RANGE 1 ${levels})
  string(JSON hold ERROR_VARIABLE none GET "${replays}" "${n}")
  if(none)
    list(APPEND missing ${n})
  endif()
endforeach()
if(missing OR NOT entries EQUAL levels)
  message(FATAL_ERROR "${REPLAYS}: ${entries} replays for ${levels} levels; levels without one: "
                      "${missing} (tools/level_report.py writes them)")
endif()
