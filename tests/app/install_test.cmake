# Installs a build into a fresh prefix and runs the installed program from another folder: it
# must find the assets installed beside it (not the source tree's), INNERLINE_ASSETS must
# override them, and the desktop entry, icons and --version must be there.
#   cmake -DBUILD_DIR=<build> -DWORK=<scratch folder> -DSOURCE_DIR=<repo> -P install_test.cmake
set(prefix "${WORK}/prefix")
set(elsewhere "${WORK}/elsewhere")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${elsewhere}")

function(check_run what expect_ok pattern)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: exit ${rc}\n${out}${err}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${what}: should have failed\n${out}${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: output does not match ${pattern}:\n${out}${err}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}${err}")
endif()
foreach(file bin/innerline share/innerline/assets/build.json
             share/innerline/assets/levels/level01.json share/applications/innerline.desktop
             share/icons/hicolor/48x48/apps/innerline.png
             share/icons/hicolor/192x192/apps/innerline.png
             share/icons/hicolor/512x512/apps/innerline.png)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "cmake --install left out ${file}")
  endif()
endforeach()

set(program "${prefix}/bin/innerline")
check_run("installed --version" TRUE "^innerline [0-9]+\\.[0-9]+\\.[0-9]+ \\(revision [^)]+\\)\n$"
          "${program}" --version)
check_run("installed level 1" TRUE "{\"frames\":10,\"result\":\"running\""
          "${program}" --headless --level 1 --frames 10)

# The program reads the installed copy, not the source tree's: a level broken there (and only
# there) fails to load.
file(WRITE "${prefix}/share/innerline/assets/levels/level01.json" "{")
check_run("installed copy read" FALSE "levels/level01.json: line 1, column 2: invalid JSON"
          "${program}" --headless --level 1 --frames 10)
check_run("INNERLINE_ASSETS override" TRUE "{\"frames\":10,"
          ${CMAKE_COMMAND} -E env "INNERLINE_ASSETS=${SOURCE_DIR}/assets"
          "${program}" --headless --level 1 --frames 10)
file(REMOVE_RECURSE "${WORK}")
