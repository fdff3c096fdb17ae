# The WebAssembly build: every Emscripten flag and how the dependencies are found, in one
# place. Included by the top-level CMakeLists.txt when the toolchain is Emscripten (the `web`
# preset), before any target is defined. See docs/web.md.

# --- Dependencies -------------------------------------------------------------------------
# scripts/setup-web builds SDL2 and Box2D with Emscripten and copies nlohmann-json and stb into
# one prefix. Emscripten's toolchain searches packages, headers and libraries only under
# CMAKE_FIND_ROOT_PATH, so the prefix goes first there; it must come before Emscripten's own
# sysroot, whose stub SDL2 package links the -sUSE_SDL=2 port, which downloads at link time.
if(DEFINED ENV{INNERLINE_WEB_CACHE})
  set(_innerline_web_cache "$ENV{INNERLINE_WEB_CACHE}")
else()
  set(_innerline_web_cache "$ENV{HOME}/.cache/innerline/web-deps")
endif()
set(INNERLINE_WEB_DEPS "${_innerline_web_cache}/prefix" CACHE PATH
    "Prefix with SDL2, Box2D, nlohmann-json and stb built for Emscripten by scripts/setup-web")
if(NOT EXISTS "${INNERLINE_WEB_DEPS}/innerline-web-deps.stamp")
  message(FATAL_ERROR "No web dependencies in ${INNERLINE_WEB_DEPS}: run scripts/setup-web "
                      "(or set INNERLINE_WEB_CACHE to where it put them)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${INNERLINE_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${INNERLINE_WEB_DEPS}")

# Finds a CMake package and fails unless it came from the web prefix.
macro(innerline_web_find_package name)
  find_package(${name} ${ARGN} CONFIG REQUIRED)
  cmake_path(IS_PREFIX INNERLINE_WEB_DEPS "${${name}_DIR}" NORMALIZE _innerline_in_prefix)
  if(NOT _innerline_in_prefix)
    message(FATAL_ERROR "${name} was found in ${${name}_DIR}, outside ${INNERLINE_WEB_DEPS}")
  endif()
endmacro()

innerline_web_find_package(nlohmann_json 3)
innerline_web_find_package(box2d)
# Only the SDL backend links SDL2 (as SDL2::SDL2, which SDL2Config also defines for the static
# library); finding it here makes sure a later find_package(SDL2) gets the cached build.
innerline_web_find_package(SDL2)
# zlib (level links): FindZLIB, which must find the web prefix's build, not the host's.
find_package(ZLIB REQUIRED)
cmake_path(IS_PREFIX INNERLINE_WEB_DEPS "${ZLIB_INCLUDE_DIR}" NORMALIZE _innerline_in_prefix)
if(NOT _innerline_in_prefix)
  message(FATAL_ERROR "zlib was found in ${ZLIB_INCLUDE_DIR}, outside ${INNERLINE_WEB_DEPS}: "
                      "run scripts/setup-web")
endif()

# Assets are preloaded into the virtual file system at /assets (see innerline_web_game).
set(INNERLINE_ASSETS_DIR "/assets")

# --- Compile and link flags for every target ------------------------------------------------
# Optimized for size: the page's download has a budget (docs/web.md), and -Oz (compile and
# wasm-opt at link) makes the wasm 10 % smaller with Brotli than -O3 does. CMake passes these
# flags to the link too.
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
# Exceptions: the JSON loader lets nlohmann-json throw and catches at the loader boundary, so
# catching must work. Emscripten's JavaScript-based catching runs in every WebGL2 browser;
# -fwasm-exceptions would be smaller and faster but needs newer browsers (Safari 15.2+).
add_compile_options(-fexceptions)
add_link_options(
  -fexceptions
  -sDISABLE_EXCEPTION_CATCHING=0
  # WebGL2 only: the renderer uses OpenGL ES 3.0, which WebGL2 provides.
  -sUSE_WEBGL2=1
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2
  # The heap grows on demand instead of a fixed size chosen up front.
  -sALLOW_MEMORY_GROWTH=1
  # IndexedDB-backed file system for the persistent store (mounted by web/storage.js).
  -lidbfs.js
)

# Debian's Emscripten optimizer (run at link time) loads Debian's acorn through NODE_PATH.
# Set it for the link itself so a plain `cmake --build build/web` works from any shell.
foreach(_lang C CXX)
  set(CMAKE_${_lang}_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
endforeach()

# The page shell and the storage script live in web/ beside this file's folder.
set(_INNERLINE_WEB_FILES "${CMAKE_CURRENT_LIST_DIR}/../web/")
cmake_path(NORMAL_PATH _INNERLINE_WEB_FILES)

# --- The game page --------------------------------------------------------------------------
# Makes `target` the browser game: an .html page from web/shell.html next to its .js, .wasm and
# .data (the assets/ folder, preloaded at /assets before main runs).
function(innerline_web_game target)
  set(_shell "${_INNERLINE_WEB_FILES}shell.html")
  set(_storage "${_INNERLINE_WEB_FILES}storage.js")
  set(_audio "${CMAKE_SOURCE_DIR}/src/platform/backends/web/web_audio.js")
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    "--shell-file=${_shell}"
    "--pre-js=${_storage}"
    "--js-library=${_audio}"
    -sENVIRONMENT=web
    # Emscripten 3.1.6 calls its HTML minifier with a malformed command line (and Debian has
    # no minifier): keep the page as written.
    -sMINIFY_HTML=0
    # main, the page's frame hold (src/platform/backends/web/web.cpp), its status and the hooks
    # the browser tests call (src/app/web_debug.cpp); ccall to call them with text.
    "-sEXPORTED_FUNCTIONS=_main,_innerline_page_hold,_innerline_page_status,_innerline_debug_ui_point,_innerline_debug_ui_text,_innerline_debug_ui_rect,_innerline_debug_complete_level,_innerline_debug_level_progress"
    "-sEXPORTED_RUNTIME_METHODS=ccall"
  )
  file(GLOB _icons CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/icons/*.png")
  set(_depends "${_shell}" "${_storage}" "${_audio}" "${_INNERLINE_WEB_FILES}finish.py" "${_INNERLINE_WEB_FILES}sw.js"
               "${CMAKE_SOURCE_DIR}/VERSION"
               "${_INNERLINE_WEB_FILES}innerline.webmanifest" ${_icons})
  # The UI font is baked into the program (src/platform/ui/CMakeLists.txt): no font file.
  # The .data package holds assets/ as web/page_assets.py writes it (the PNGs' image data in
  # stored deflate blocks, which the Brotli-encoded .data packs to half the size).
  if(EXISTS "${CMAKE_SOURCE_DIR}/assets")
    set(_page_assets "${CMAKE_BINARY_DIR}/page-assets")
    set(_page_assets_script "${_INNERLINE_WEB_FILES}page_assets.py")
    file(GLOB_RECURSE _assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
    add_custom_command(
      OUTPUT "${_page_assets}.stamp"
      COMMAND python3 "${_page_assets_script}" --from "${CMAKE_SOURCE_DIR}/assets"
              --to "${_page_assets}" --stamp "${_page_assets}.stamp"
      DEPENDS "${_page_assets_script}" ${_assets}
      COMMENT "Writing the page's assets"
      VERBATIM)
    add_custom_target(${target}_page_assets DEPENDS "${_page_assets}.stamp")
    add_dependencies(${target} ${target}_page_assets)
    target_link_options(${target} PRIVATE "--preload-file=${_page_assets}@/assets")
    # Relink when any asset changes so the .data package never goes stale.
    list(APPEND _depends "${_page_assets}.stamp")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${_depends}")
endfunction()

# After each link of `target`: manifest, icons, the build hash and sizes in the page, the service
# worker, and gzip and Brotli copies (web/finish.py). A build step must be added in the folder
# that defines the target, so src/app/CMakeLists.txt calls this.
function(innerline_web_finish target)
  find_program(INNERLINE_BROTLI brotli NO_CMAKE_FIND_ROOT_PATH)
  if(NOT INNERLINE_BROTLI)
    message(FATAL_ERROR "No brotli program: run scripts/setup --web (Debian's brotli package)")
  endif()
  set(_finish "${_INNERLINE_WEB_FILES}finish.py")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND python3 "${_finish}" --page "$<TARGET_FILE:${target}>" --web "${_INNERLINE_WEB_FILES}"
            --icons "${CMAKE_SOURCE_DIR}/icons" --brotli "${INNERLINE_BROTLI}"
    VERBATIM)
endfunction()

# The game executable is defined in src/app; configure it once the whole tree has been read.
function(_innerline_web_configure_game)
  if(TARGET innerline)
    innerline_web_game(innerline)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _innerline_web_configure_game)
