# Hostile command lines and content run through the real program: each case gets a fresh copy
# of the assets folder (INNERLINE_ASSETS), writes one file into it, runs one shell command line
# and checks the exit status and the standard error. Nothing may abort, hang or exit 0 after a
# load error; where a case names a "once" pattern, that error is printed exactly once.
#   cmake -DINNERLINE=... -DASSETS=dir -DDATA=tests/data -DWORK=dir -P hostile_inputs.cmake
#
# Columns: what the input is | the file kind | FILE=CONTENT written under the copied assets
# (- for none) | the arguments (sh syntax; @WORK@ is the case's folder, holding a FIFO named
# fifo, @DATA@ the tests' data folder) | exit status | stderr pattern | pattern printed once (-).
cmake_minimum_required(VERSION 3.20)
set(cases [==[
plain run, for contrast | command line | - | --headless --level 1 --frames 5 --dt 0.5 | 0 | ^$ | -
--dt 0 | command line | - | --headless --level 1 --dt 0 | 2 | --dt takes a number of seconds above 0 and at most 1 | -
--dt inf | command line | - | --headless --level 1 --dt inf | 2 | --dt takes a number of seconds | -
--dt nan | command line | - | --headless --level 1 --dt nan | 2 | --dt takes a number of seconds | -
--dt beyond float | command line | - | --headless --level 1 --dt 1e39 | 2 | --dt takes a number of seconds | -
--dt in hex | command line | - | --headless --level 1 --dt 0x10 | 2 | --dt takes a number of seconds | -
--dt below float | command line | - | --headless --level 1 --dt 0.00000000000000000000000000000000000000000000001 | 2 | --dt takes a number of seconds | -
--dt over a second | command line | - | --headless --level 1 --dt 1.5 | 2 | got "1.5" | -
--scene empty | command line | - | --headless --scene '' | 2 | --scene needs a value, got "" | -
--trace empty | command line | - | --headless --level 1 --trace '' | 2 | --trace needs a value | -
--frames beyond 32 bits | command line | - | --headless --level 1 --frames 4294967296 | 2 | --frames takes a frame count | -
--level beyond 32 bits | command line | - | --headless --level 4294967297 | 2 | --level takes a level number | -
--hold beyond 32 bits | command line | - | --headless --level 1 --hold 1-2147483648 | 2 | --hold takes frame ranges | -
--hold reversed | command line | - | --headless --level 1 --hold 30-20 | 2 | --hold takes frame ranges | -
--size zero | command line | - | --headless --level 1 --size 0x640 | 2 | --size takes WIDTHxHEIGHT | -
--size beyond 32 bits | command line | - | --headless --level 1 --size 4294967296x640 | 2 | --size takes WIDTHxHEIGHT | -
--input from a FIFO | command line | - | --headless --level 1 --input @WORK@/fifo | 2 | --input @WORK@/fifo: is not a regular file | -
--input from a device | command line | - | --headless --level 1 --input /dev/zero | 2 | --input /dev/zero: is not a regular file | -
--input - from an endless stream | command line | - | --headless --level 1 --input - < /dev/zero | 2 | --input -: is larger than 64 MiB | -
--scene of a device | command line | - | --headless --scene /dev/zero | 1 | LOAD: /dev/zero | -
--trace to a full disk | output | - | --headless --level 1 --trace /dev/full | 1 | cannot write the trace to /dev/full: No space left on device | cannot write the trace
--events to a full disk | output | - | --headless --level 1 --hold 127,187,300,380 --events /dev/full | 1 | cannot write the events to /dev/full | cannot write the events
--trace - to a full disk | output | - | --headless --level 1 --trace - > /dev/full | 1 | cannot write the trace to the standard output | cannot write the trace
--audio-out to a full disk | output | - | --headless --level 1 --frames 30 --audio-out /dev/full | 1 | cannot write the audio to /dev/full | cannot write the audio
--screenshot to a full disk | output | - | --headless --level 1 --frames 3 --screenshot /dev/full | 1 | no screenshot written to /dev/full | no screenshot
summary to a full disk | output | - | --headless --level 1 --frames 5 > /dev/full | 1 | cannot write to the standard output | -
--dump-walls to a full disk | output | - | --headless --level 1 --dump-walls > /dev/full | 1 | cannot write to the standard output | -
settings not JSON, one level | settings | resources/Game.json={"type": "GameSettings", | --headless --level 1 --frames 30 | 1 | LOAD: resources/Game.json: line 1 | LOAD: resources/Game.json
settings not JSON, whole game | settings | resources/Game.json={"type": "GameSettings", | --headless --frames 120 | 1 | LOAD: resources/Game.json: line 1 | LOAD: resources/Game.json
settings field of the wrong type | settings | resources/Game.json={"type": "GameSettings", "m_LevelWidth": "wide"} | --headless --level 1 --frames 30 | 1 | resources/Game.json: m_LevelWidth \(type GameSettings\): expected a number | LOAD: resources/Game.json
first level index INT_MIN | settings | resources/Game.json={"type": "GameSettings", "m_LevelSceneStartIdx": -2147483648} | --headless --level 1 | 1 | resources/Game.json: m_LevelSceneStartIdx \(type GameSettings\): out of range | m_LevelSceneStartIdx
first level index 0, whole game | settings | resources/Game.json={"type": "GameSettings", "m_LevelSceneStartIdx": 0} | --headless --frames 60 | 1 | m_LevelSceneStartIdx \(type GameSettings\): out of range: 0 | m_LevelSceneStartIdx
first level index past the build | settings | resources/Game.json={"type": "GameSettings", "m_LevelSceneStartIdx": 5000} | --headless --level 1 | 1 | m_LevelSceneStartIdx \(type GameSettings\): out of range: 5000 | m_LevelSceneStartIdx
level width past any picture, --overview | settings | resources/Game.json={"type": "GameSettings", "m_LevelWidth": 1e30, "m_CameraPrefab": "prefab:Camera"} | --headless --level 1 --overview @WORK@/o.png | 1 | m_LevelWidth | -
Player template not JSON, one level | template | prefabs/Player.json={ "name": | --headless --level 1 --frames 30 | 1 | LOAD: prefabs/Player.json: line 1 | LOAD: prefabs/Player.json
Player template unknown component, one level | template | prefabs/Player.json={"name": "Player", "components": [{"type": "NoSuch"}]} | --headless --level 1 --frames 30 | 1 | prefabs/Player.json: components\[0\]\.type \(object "Player"\): unknown component type "NoSuch" | unknown component type
Player template unknown component, whole game | template | prefabs/Player.json={"name": "Player", "components": [{"type": "NoSuch"}]} | --headless --frames 120 | 1 | LOAD: prefabs/Player.json: components\[0\]\.type | unknown component type
level scene broken, one level | level | levels/level01.json={"name": "x", "objects": [{"name": "Floor", "components": [{"type": "NoSuch"}]}]} | --headless --level 1 | 1 | LOAD: levels/level01.json: objects\[0\]\.components\[0\]\.type | unknown component type
level scene broken, whole game: given up, play goes on | level | levels/level01.json={"name": "x", "objects": [{"name": "Floor", "components": [{"type": "NoSuch"}]}]} | --headless --frames 60 | 0 | LOAD: levels/level01.json: objects\[0\]\.components\[0\]\.type | unknown component type
level without a goal | level | - | --headless --scene @DATA@/no_goal_level.json --frames 2 | 1 | No goal found in level! \(scene [^)]*no_goal_level.json\) | No goal found
level without a goal, no --frames | level | - | --headless --scene @DATA@/no_goal_level.json | 1 | No goal found in level! | No goal found
Player template without a Player, one level | template | prefabs/Player.json={"name": "Player", "components": [{"type": "CircleCollider2D", "radius": 0.25}]} | --headless --level 1 | 1 | Level: prefabs/Player.json has no Player component | has no Player component
a sound the bank does not hold, one level | sounds | sounds/bank.json={"sounds": {}} | --headless --level 1 --hold 100-104 --frames 200 | 1 | AUDIO: no sound "Bounce" in sounds/bank.json | no sound "Bounce"
a sound whose clip is missing, one level | sounds | sounds/bank.json={"sounds": {"Bounce": {"clip": "sfx/nope.ogg"}}} | --headless --level 1 --hold 100-104 --frames 200 | 1 | LOAD: sounds/bank.json: sounds.Bounce.clip: sounds/sfx/nope.ogg | sounds.Bounce.clip
collider without an area | level | levels/bad.json={"name": "B", "objects": [{"name": "Walls", "children": [{"name": "Start", "components": [{"type": "PolygonCollider2D", "points": [[0, 0], [1, 1], [1, 0], [0, 1]]}]}]}]} | --headless --scene levels/bad.json --frames 2 | 0 | PHYSICS: collider on "Start": .* \(scene levels/bad.json, object "Walls/Start"\) | PHYSICS
]==])

string(REPLACE "\n" ";" lines "${cases}")
set(failures "")
set(n 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REPLACE " | " ";" fields "${line}")
  list(GET fields 0 what)
  list(GET fields 1 kind)
  list(GET fields 2 write)
  list(GET fields 3 args)
  list(GET fields 4 exit)
  list(GET fields 5 pattern)
  list(GET fields 6 once)
  math(EXPR n "${n} + 1")
  set(work ${WORK}/case${n})
  file(REMOVE_RECURSE ${work})
  file(COPY ${ASSETS}/ DESTINATION ${work}/assets)
  execute_process(COMMAND mkfifo ${work}/fifo)
  if(NOT write STREQUAL "-")
    string(FIND "${write}" "=" eq)
    string(SUBSTRING "${write}" 0 ${eq} file)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${write}" ${from} -1 content)
    file(WRITE ${work}/assets/${file} "${content}")
  endif()
  string(REPLACE "@WORK@" "${work}" args "${args}")
  string(REPLACE "@DATA@" "${DATA}" args "${args}")
  string(REPLACE "@WORK@" "${work}" pattern "${pattern}")
  # A hang is a failure too: every case is bounded.
  execute_process(
    COMMAND sh -c "cd '${work}' && INNERLINE_ASSETS='${work}/assets' SDL_VIDEODRIVER=offscreen exec '${INNERLINE}' ${args}"
    OUTPUT_QUIET
    ERROR_VARIABLE err
    RESULT_VARIABLE code
    TIMEOUT 120)
  set(problem "")
  if(NOT code STREQUAL exit)
    string(APPEND problem " exited with ${code}, expected ${exit};")
  endif()
  if(NOT err MATCHES "${pattern}")
    string(APPEND problem " stderr does not match \"${pattern}\";")
  endif()
  if(err MATCHES "AddressSanitizer|runtime error|Assertion")
    string(APPEND problem " a sanitizer or an assertion spoke;")
  endif()
  if(NOT once STREQUAL "-")
    # Semicolons and brackets in the messages would split or join list elements.
    string(REGEX REPLACE "[][;]" "_" flat "${err}")
    string(REGEX MATCHALL "[^\n]*${once}[^\n]*" said "${flat}")
    list(LENGTH said times)
    if(NOT times EQUAL 1)
      string(APPEND problem " \"${once}\" printed ${times} times, expected once;")
    endif()
  endif()
  if(problem)
    string(APPEND failures "\n${what} (${kind}):${problem}\n  innerline ${args}\n${err}")
  endif()
endforeach()
if(failures)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "hostile inputs handled wrongly:${failures}")
  message(FATAL_ERROR "some hostile inputs were handled wrongly (above)")
endif()
