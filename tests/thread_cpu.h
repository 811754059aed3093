#pragma once

#include <time.h>

// The calling thread's own CPU time in seconds: what a piece of work costs,
// whatever else the machine runs.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
