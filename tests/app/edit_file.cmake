# innerline --edit FILE from the command line (cmake -DINNERLINE=... -DWORK=... -DSOURCE_DIR=...
# -P edit_file.cmake): a new FILE is created by the editor's save and loads as a level; a FILE
# that is not a level is named with the reason, opens nothing and is left as it was by a save.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/store.json" "{\"ints\":{\"PrivacyPolicyAccepted\":1}}")
file(WRITE "${WORK}/save.input" "{\"frame\":10,\"tap\":\"Canvas/Editor/Panel/FileTools/Save\"}\n")

function(run out)
  execute_process(COMMAND "${INNERLINE}" --headless --data-dir "${WORK}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  set(${out}_rc "${rc}" PARENT_SCOPE)
  set(${out}_stdout "${stdout}" PARENT_SCOPE)
  set(${out}_stderr "${stderr}" PARENT_SCOPE)
endfunction()

# A new file.
run(new --edit "${WORK}/new level.json" --input "${WORK}/save.input" --frames 20)
if(NOT new_rc EQUAL 0 OR NOT new_stdout MATCHES "\"screen\":\"Editor\"")
  message(FATAL_ERROR "--edit a new file: exit ${new_rc}\n${new_stdout}\n${new_stderr}")
endif()
if(NOT EXISTS "${WORK}/new level.json")
  message(FATAL_ERROR "the editor's save did not create the file\n${new_stderr}")
endif()
run(play --scene "${WORK}/new level.json" --frames 5)
if(NOT play_rc EQUAL 0)
  message(FATAL_ERROR "the saved level does not load: exit ${play_rc}\n${play_stderr}")
endif()

# Not a level.
configure_file("${SOURCE_DIR}/tests/data/empty_scene.json" "${WORK}/not a level.json" COPYONLY)
file(READ "${WORK}/not a level.json" before)
run(bad --edit "${WORK}/not a level.json" --input "${WORK}/save.input" --frames 20)
if(NOT bad_stderr MATCHES "--edit [^\n]*not a level\\.json: Cannot open it: no object has a Level component")
  message(FATAL_ERROR "no reason naming the file:\n${bad_stderr}")
endif()
file(READ "${WORK}/not a level.json" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "a save after a failed open wrote over the file")
endif()

# A level link: a copy opens (no file to write), and a save keeps it in My levels.
execute_process(COMMAND "${INNERLINE}" --share "${SOURCE_DIR}/assets/levels/level02.json"
                OUTPUT_VARIABLE link OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE share_rc)
if(NOT share_rc EQUAL 0 OR NOT link MATCHES "#level=")
  message(FATAL_ERROR "--share gave no link: ${link}")
endif()
run(copy --edit "${link}" --input "${WORK}/save.input" --frames 20)
if(NOT copy_rc EQUAL 0 OR NOT copy_stderr STREQUAL "")
  message(FATAL_ERROR "--edit LINK: exit ${copy_rc}\n${copy_stderr}")
endif()
file(READ "${WORK}/store.json" store)
if(NOT store MATCHES "MyLevels/Level 2")
  message(FATAL_ERROR "the copy was not saved in My levels:\n${store}")
endif()
