// Speed of the script engine against the reference interpreter. Every program in bench/lua/ runs
// as a whole process under plaxor-lua, under lua5.1 and, when it is installed, under luajit with
// its compiler off (-joff: its interpreter alone). Before any timing each program's output must
// equal the reference's. The time is the child's processor time (user and system, from wait4).
// One repetition runs a program under each interpreter back to back (the order alternating from
// one repetition to the next), so that both meet the same load of the machine; the repetitions
// (--benchmark_repetitions, default 7) are interleaved at random with the other programs'. The
// table at the end gives the median times, the median of the per-repetition ratios to lua5.1 and
// to luajit -joff (below 1: the engine is faster), the noise (the largest distance of one
// repetition's ratio from that median, in per cent) and the geometric mean of the ratios. The
// column "fastest" is the ratio of the fastest repetitions (the engine's shortest time to the
// reference's): the load of other processes on the machine only ever adds time, so it is the figure
// least disturbed by them.
//
// vec.lua uses the engine's native vec value, which the reference interpreters do not have: it is
// compared with vectors.lua, the same work on tables of {x, y}, under the reference interpreters
// (its output must equal theirs for vectors.lua), and it stays out of the geometric mean.
//
//   bench_lua_compare [--runner=PATH] [--benchmark_filter=fib] [--benchmark_repetitions=N]
//
// --runner times another build of plaxor-lua (an earlier one, to compare before and after).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kReference = "/usr/bin/lua5.1";
const char* const kLuajit = "/usr/bin/luajit";

// Programs that only plaxor-lua runs, with the program whose reference output and time they are
// compared with.
const std::map<std::string, std::string> kNativeCounterparts = {{"vec", "vectors"}};

std::string programDir() { return std::string(PLAXOR_SOURCE_DIR) + "/bench/lua"; }
std::string runner = std::string(PLAXOR_BINARY_DIR) + "/tools/luarunner/plaxor-lua";
std::string runnerPath() { return runner; }

struct Interpreter {
  std::string label;  // as printed
  std::string path;
  std::vector<std::string> options;
};

struct RunResult {
  bool ok = false;
  std::string out;
  double cpuSeconds = 0;
};

// Runs the interpreter on the program in bench/lua/: its standard output and processor time.
RunResult runProgram(const Interpreter& interp, const std::string& program) {
  RunResult r;
  char outTmpl[] = "/tmp/plaxor_bench_out_XXXXXX";
  int fd = mkstemp(outTmpl);
  if (fd < 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(programDir().c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(fd, 1);
    dup2(devnull, 2);
    std::vector<char*> argv{const_cast<char*>(interp.path.c_str())};
    for (const std::string& o : interp.options) argv.push_back(const_cast<char*>(o.c_str()));
    argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);
    execv(interp.path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru;
  memset(&ru, 0, sizeof ru);
  if (pid > 0) wait4(pid, &status, 0, &ru);
  lseek(fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) r.out.append(buf, size_t(n));
  close(fd);
  unlink(outTmpl);
  r.ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  return r;
}

std::vector<std::string> programs() {
  std::vector<std::string> names;
  if (DIR* d = opendir(programDir().c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".lua") == 0) names.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Processor times of each repetition: [interpreter][repetition], by program.
std::map<std::string, std::vector<std::vector<double>>> times;

// One repetition: the program (or, for a native-vec program, its counterpart) under every
// interpreter, back to back.
void runTimed(benchmark::State& state, const std::vector<Interpreter>& interps, const std::string& program) {
  const size_t n = interps.size();
  std::vector<std::vector<double>>& t = times[program];
  t.resize(n);
  for (auto _ : state) {
    std::vector<double> got(n);
    bool backwards = t[0].size() % 2 != 0;
    for (size_t k = 0; k < n; k++) {
      size_t i = backwards ? n - 1 - k : k;
      auto native = kNativeCounterparts.find(program);
      const std::string name = (i == 0 || native == kNativeCounterparts.end()) ? program : native->second;
      RunResult r = runProgram(interps[i], name + ".lua");
      if (!r.ok) {
        state.SkipWithError((interps[i].label + " failed on " + name).c_str());
        return;
      }
      got[i] = r.cpuSeconds;
    }
    state.SetIterationTime(got[0]);
    state.counters["ratio"] = got[0] / got[1];
    for (size_t i = 0; i < n; i++) t[i].push_back(got[i]);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The largest distance of a repetition from the median, relative to the median.
double spread(const std::vector<double>& v) {
  double m = median(v), worst = 0;
  for (double x : v) worst = std::max(worst, std::fabs(x - m) / m);
  return worst;
}

bool hasArgument(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; i++)
    if (strncmp(argv[i], prefix, strlen(prefix)) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; i++) {
    if (strncmp(argv[i], "--runner=", 9) == 0) runner = argv[i] + 9;
    else args.push_back(argv[i]);
  }
  struct stat st;
  if (stat(runnerPath().c_str(), &st) != 0) {
    fprintf(stderr, "plaxor-lua is missing (build the target plaxor-lua): %s\n", runnerPath().c_str());
    return 1;
  }
  const Interpreter mine{"plaxor-lua", runnerPath(), {}};
  std::vector<Interpreter> references;
  if (access(kReference, X_OK) == 0) references.push_back({"lua5.1", kReference, {}});
  if (access(kLuajit, X_OK) == 0) references.push_back({"luajit -joff", kLuajit, {"-joff"}});
  if (references.empty() || references[0].label != "lua5.1") {
    fprintf(stderr, "lua5.1 is missing: %s\n", kReference);
    return 1;
  }

  // Every program must print what the reference interpreters print before it is timed.
  std::vector<std::string> names, failed;
  for (const std::string& p : programs()) {
    auto native = kNativeCounterparts.find(p);
    const std::string counterpart = native == kNativeCounterparts.end() ? p : native->second;
    RunResult m = runProgram(mine, p + ".lua");
    bool agree = m.ok;
    for (const Interpreter& ref : references) {
      RunResult r = runProgram(ref, counterpart + ".lua");
      if (!r.ok || r.out != m.out) {
        fprintf(stderr, "%s: plaxor-lua's output differs from %s's for %s.lua (or a run failed)\n", p.c_str(),
                ref.label.c_str(), counterpart.c_str());
        agree = false;
      }
    }
    if (agree) names.push_back(p);
    else failed.push_back(p);
  }

  std::vector<Interpreter> all{mine};
  all.insert(all.end(), references.begin(), references.end());
  for (const std::string& p : names)
    benchmark::RegisterBenchmark(p.c_str(), runTimed, all, p)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

  const int given = int(args.size());
  bool hasRepetitions = hasArgument(given, args.data(), "--benchmark_repetitions");
  bool hasInterleave = hasArgument(given, args.data(), "--benchmark_enable_random_interleaving");
  bool hasAggregates = hasArgument(given, args.data(), "--benchmark_report_aggregates_only");
  std::string repetitions = "--benchmark_repetitions=7";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  if (!hasRepetitions) args.push_back(repetitions.data());
  if (!hasInterleave) args.push_back(interleave.data());
  if (!hasAggregates) args.push_back(aggregates.data());
  int n = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();

  printf("\nprocessor time: medians of the repetitions; ratio: median of the repetitions' ratios;\n"
         "noise: the largest distance of one repetition's ratio from that median;\n"
         "fastest: the engine's shortest time to the reference's shortest\n");
  printf("%-15s %11s %11s %7s %7s %7s", "program", "plaxor-lua", "lua5.1", "ratio", "noise", "fastest");
  if (all.size() > 2) printf(" %13s %7s %7s %7s", "luajit -joff", "ratio", "noise", "fastest");
  printf("\n");
  std::vector<double> logSum(all.size(), 0), logSumFastest(all.size(), 0);
  int counted = 0;
  for (const std::string& p : names) {
    auto found = times.find(p);
    if (found == times.end() || found->second[0].empty()) continue;
    const std::vector<std::vector<double>>& t = found->second;
    auto native = kNativeCounterparts.find(p);
    std::string label = native == kNativeCounterparts.end() ? p : p + " (" + native->second + ")";
    printf("%-15s %9.1fms", label.c_str(), median(t[0]) * 1e3);
    for (size_t i = 1; i < all.size(); i++) {
      std::vector<double> ratios;
      for (size_t r = 0; r < t[0].size(); r++) ratios.push_back(t[0][r] / t[i][r]);
      double ratio = median(ratios);
      double fastest = *std::min_element(t[0].begin(), t[0].end()) / *std::min_element(t[i].begin(), t[i].end());
      if (i == 1) printf(" %9.1fms %7.3f %6.1f%% %7.3f", median(t[i]) * 1e3, ratio, spread(ratios) * 100, fastest);
      else printf(" %11.1fms %7.3f %6.1f%% %7.3f", median(t[i]) * 1e3, ratio, spread(ratios) * 100, fastest);
      if (native == kNativeCounterparts.end()) {
        logSum[i] += std::log(ratio);
        logSumFastest[i] += std::log(fastest);
      }
    }
    if (native == kNativeCounterparts.end()) counted++;
    printf("\n");
  }
  if (counted > 0) {
    printf("%-15s %11s %11s %7.3f %7s %7.3f", "geometric mean", "", "", std::exp(logSum[1] / counted), "",
           std::exp(logSumFastest[1] / counted));
    if (all.size() > 2)
      printf(" %13s %7.3f %7s %7.3f", "", std::exp(logSum[2] / counted), "", std::exp(logSumFastest[2] / counted));
    printf("  (over %d programs; native-vec rows left out)\n", counted);
  }
  for (const std::string& p : failed) printf("%-14s not timed: its output differs from the reference's\n", p.c_str());
  benchmark::Shutdown();
  return failed.empty() ? 0 : 1;
}
