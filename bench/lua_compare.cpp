// Speed of the script engine against the reference interpreter: every program in bench/lua/ is
// run as a whole process by plaxor-lua and by lua5.1 (wall time of start-up, compilation and run),
// their outputs are checked to agree, and the ratio plaxor-lua / lua5.1 is printed per program
// (below 1: the engine is faster).
//
//   bench_lua_compare [--benchmark_filter=fib] [--benchmark_repetitions=N]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kReference = "/usr/bin/lua5.1";

std::string programDir() { return std::string(PLAXOR_SOURCE_DIR) + "/bench/lua"; }
std::string runnerPath() { return std::string(PLAXOR_BINARY_DIR) + "/tools/luarunner/plaxor-lua"; }

// Runs the interpreter on the program; returns its standard output ("" and ok = false on failure).
std::string runProgram(const std::string& interpreter, const std::string& program, bool& ok) {
  char outTmpl[] = "/tmp/plaxor_bench_out_XXXXXX";
  int fd = mkstemp(outTmpl);
  ok = false;
  if (fd < 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(programDir().c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(fd, 1);
    dup2(devnull, 2);
    execl(interpreter.c_str(), interpreter.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  std::string out;
  lseek(fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(fd);
  unlink(outTmpl);
  ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

std::vector<std::string> programs() {
  std::vector<std::string> names;
  if (DIR* d = opendir(programDir().c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".lua") == 0) names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void runOnce(benchmark::State& state, const std::string& interpreter, const std::string& program) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bool ok = false;
    runProgram(interpreter, program, ok);
    auto end = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError((interpreter + " failed on " + program).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

// Collects the mean time of each run so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type == Run::RT_Aggregate) continue;
      Total& t = totals[r.run_name.function_name];
      t.seconds += r.GetAdjustedRealTime() * r.iterations;
      t.iterations += r.iterations;
    }
  }
  struct Total {
    double seconds = 0;  // in the run's time unit
    double iterations = 0;
  };
  std::map<std::string, Total> totals;
};

}  // namespace

int main(int argc, char** argv) {
  struct stat st;
  if (stat(runnerPath().c_str(), &st) != 0) {
    fprintf(stderr, "plaxor-lua is missing (build the target plaxor-lua): %s\n", runnerPath().c_str());
    return 1;
  }
  bool haveReference = access(kReference, X_OK) == 0;
  std::vector<std::string> names = programs();
  for (const std::string& p : names) {
    std::string base = p.substr(0, p.size() - 4);
    // Both interpreters must compute the same result.
    bool okMine = false, okRef = false;
    std::string mine = runProgram(runnerPath(), p, okMine);
    if (haveReference) {
      std::string ref = runProgram(kReference, p, okRef);
      if (!okMine || !okRef || mine != ref)
        fprintf(stderr, "warning: %s: the outputs differ or a run failed\n", p.c_str());
    }
    benchmark::RegisterBenchmark((base + "/plaxor-lua").c_str(), runOnce, runnerPath(), p)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    if (haveReference)
      benchmark::RegisterBenchmark((base + "/lua5.1").c_str(), runOnce, std::string(kReference), p)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (haveReference) {
    printf("\n%-16s %12s %12s %8s\n", "program", "plaxor-lua", "lua5.1", "ratio");
    for (const std::string& p : names) {
      std::string base = p.substr(0, p.size() - 4);
      auto a = reporter.totals.find(base + "/plaxor-lua");
      auto b = reporter.totals.find(base + "/lua5.1");
      if (a == reporter.totals.end() || b == reporter.totals.end() || a->second.iterations == 0 ||
          b->second.iterations == 0)
        continue;
      double ma = a->second.seconds / a->second.iterations;
      double mb = b->second.seconds / b->second.iterations;
      printf("%-16s %10.1fms %10.1fms %8.2f\n", base.c_str(), ma, mb, mb > 0 ? ma / mb : 0.0);
    }
  }
  benchmark::Shutdown();
  return 0;
}
