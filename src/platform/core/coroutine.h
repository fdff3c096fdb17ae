// C++20 coroutines under one name, `coro`: the standard <coroutine> where the library has it;
// the page's toolchain (Emscripten 3.1 with its libc++) has them only as
// <experimental/coroutine>, which its clang accepts with a deprecation warning.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace coro = std;
#else
#include <experimental/coroutine>
namespace coro = std::experimental;
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
