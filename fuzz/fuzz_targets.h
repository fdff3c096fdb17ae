// The fuzz targets' entry points. Each takes one input of raw bytes, runs it through the code
// under test and returns normally, or aborts when the code breaks a promise it makes about bad
// input (a crash or a sanitizer report stops the program on its own). The libFuzzer programs
// (fuzz_main.cpp) and the replay of saved inputs in the test suite (tests/fuzz) call the same
// functions, so a saved input fails in both the same way.
#pragma once

#include <cstddef>
#include <cstdint>

/// A scene file's text, built with the game's types over the shipped assets (templates,
/// materials, sprites and resources resolve) and, when it loads, run for a few frames.
int FuzzSceneFile(const uint8_t* data, size_t size);
/// A material, sprite or resource file's text, read as each of the three.
int FuzzAssetFile(const uint8_t* data, size_t size);
/// A store file's text, read by a Store, saved and read back.
int FuzzStoreFile(const uint8_t* data, size_t size);
/// A command line: the arguments split on NUL or newline bytes.
int FuzzCommandLine(const uint8_t* data, size_t size);
/// A script for --input.
int FuzzInputScript(const uint8_t* data, size_t size);
/// A level link, decoded and, when accepted, encoded and decoded again.
int FuzzLevelLink(const uint8_t* data, size_t size);

/// Stops the program with `what` on stderr: the input made the code break a promise.
[[noreturn]] void FuzzFailure(const char* target, const char* what);
