// The part of a benchmark's iteration whose machine instructions bench/count_instructions.sh
// counts: run under callgrind with collection switched on only inside BenchMeasured::section, so
// that set-up, warm-up and the work between iterations stay out of the count. Instruction counts
// repeat from run to run on a busy machine, where times do not.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace BenchMeasured {

/// Calls of section in this process, over every run of every benchmark (the estimate runs of
/// Google Benchmark included), which is what callgrind counted.
inline std::uint64_t &calls()
{
   static std::uint64_t count = 0;
   return count;
}

/// Runs the measured work (never inlined, so that callgrind sees where it starts and ends).
template <class Work>
[[gnu::noinline]] void section(Work &&work)
{
   calls()++;
   work();
}

/// Reports the calls so far as the counter the script divides by.
inline void report(benchmark::State &state)
{
   state.counters["measuredCalls"] = double(calls());
}

}  // namespace BenchMeasured
