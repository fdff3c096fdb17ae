// Counts a test program's C++ heap allocations while a counter is armed. A program that uses it
// lists tests/support/allocation_count.cpp among its sources, which replaces operator new and
// delete for the whole program.
#pragma once

namespace test {

/// Armed from construction to destruction (not nested); `count()` is the number of allocations
/// made meanwhile, on any thread.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  int count() const;
};

}  // namespace test
