# Shared by the level scripts: plays level LEVEL (or the scene file SCENE) headless with the
# --hold schedule HOLD, fails
# if innerline exits non-zero, and sets OUT_VAR to its --events output and OUTCOMES_VAR to the
# list of its level_complete / level_fail lines.
function(play_level out_var outcomes_var)
  if(DEFINED SCENE)
    set(target --scene ${SCENE})
  else()
    set(target --level ${LEVEL})
  endif()
  execute_process(
    COMMAND ${INNERLINE} --headless ${target} --hold ${HOLD} --events -
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "level ${LEVEL}: innerline exited with ${code}:\n${err}${out}")
  endif()
  string(REGEX MATCHALL "{\"event\":\"level_(complete|fail)\"[^\n]*" outcomes "${out}")
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${outcomes_var} "${outcomes}" PARENT_SCOPE)
endfunction()
