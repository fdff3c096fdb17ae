# The fuzz targets' entry points (fuzz_targets.h), shared by the libFuzzer programs of
# fuzz/CMakeLists.txt and the test suite's replay of saved inputs (tests/fuzz).
set(INNERLINE_FUZZ_TARGET_SOURCES
  ${CMAKE_SOURCE_DIR}/fuzz/asset_file_target.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/command_line_target.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/fuzz_failure.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/input_script_target.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/level_link_target.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/scene_target.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/scratch_folder.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/store_target.cpp
)
