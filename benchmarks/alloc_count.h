// Counts heap allocations in the benchmark program (operator new is replaced in alloc_count.cpp),
// so a benchmark can report how many allocations one iteration makes.
#pragma once

#include <cstdint>

/// Allocations made by operator new since the program started.
uint64_t AllocationCount();
