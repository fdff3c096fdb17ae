# Checks the include rules of src/ (cmake -DSRC=path/to/src -P check_layers.cmake):
# - a game folder includes only platform/ and the game folders below it, in the order
#   geometry, walls, gameplay, flow, screens, audio, services; app/ on top, included by nobody;
# - platform/ includes no game folder;
# - SDL, GL, Box2D and Emscripten headers appear only in platform's backends/, render/gl/ and
#   physics/; a game folder includes no outside library but the standard library and
#   nlohmann-json.
# Includes that break the first rule but are known and waiting for a seam are listed in
# known_upward_includes.txt ("file: include"); that list may only shrink.
cmake_minimum_required(VERSION 3.22)
set(order platform geometry walls gameplay flow screens audio services app)
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/known_upward_includes.txt" known REGEX "^[^#]")
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(problems "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  list(FIND order "${folder}" rank)
  if(rank EQUAL -1)
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^/\"]+)/[^\"]*\"")
      set(target "${CMAKE_MATCH_1}")
      list(FIND order "${target}" targetRank)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(targetRank GREATER rank AND NOT "${file}: ${header}" IN_LIST known)
        list(APPEND problems "${file} includes ${header}: ${target}/ sits above ${folder}/")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      set(device FALSE)
      if(header MATCHES "^(SDL|GL|GLES|EGL|KHR|box2d|emscripten)")
        set(device TRUE)
      endif()
      if(folder STREQUAL "platform")
        if(device AND NOT file MATCHES "^platform/(backends|render/gl|physics)/")
          list(APPEND problems "${file} includes <${header}>: only backends/, render/gl/ and physics/ may")
        endif()
      elseif(device OR (header MATCHES "[/.]" AND NOT header MATCHES "^nlohmann/"))
        list(APPEND problems "${file} includes <${header}>: game folders reach outside libraries through platform/")
      endif()
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "include rules broken:\n  ${text}")
endif()
