# Runs the program headless on one hostile scene and checks that it refuses it: exit status 1
# and the loader's message, printed once, on the standard error.
#   cmake -DINNERLINE=... -DSCENE=FILE -DEXPECTED=TEXT -P hostile_command_line.cmake
execute_process(COMMAND ${INNERLINE} --headless --scene ${SCENE} --frames 5
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "expected exit status 1, got ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
set(line "error: LOAD: ${SCENE}: ${EXPECTED}")
string(FIND "${err}" "${line}" first)
string(FIND "${err}" "${line}" last REVERSE)
if(first EQUAL -1)
  message(FATAL_ERROR "expected on stderr:\n  ${line}\ngot:\n${err}")
endif()
if(NOT first EQUAL last)
  message(FATAL_ERROR "the error is printed more than once:\n${err}")
endif()
