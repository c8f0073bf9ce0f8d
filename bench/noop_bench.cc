// A generated project of 10,000 object files in 100 groups, made by dosmake and by GNU make on
// an equivalent makefile, side by side: a no-op run (everything up to date) and a -n run
// (everything out of date, every command printed and none run); and a project of 300 targets
// that each run a trivial program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int TARGETS = 10000;
constexpr int GROUPS = 100;
constexpr int HEADERS = 50;
constexpr int COMMANDS = 300;  // one rule line names them all, within the line buffer
constexpr time_t OLD = 1000000000, NEWER = OLD + 1000;

std::string root;  // the generated projects: root/noop and root/dry

void settime(const std::string& path, time_t t) {
  struct timespec ts[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, path.c_str(), ts, 0);
}

void touch(const std::string& path, time_t t) {
  std::ofstream(path) << "";
  settime(path, t);
}

// Writes one project into dir: the same graph in both dialects, from a fixed seed. Each object
// oN.obj is made from oN.c by the implicit rule and depends on one header; with objects, every
// object is newer than its source and header.
void generate(const std::string& dir, bool objects) {
  mkdir(dir.c_str(), 0755);
  std::mt19937 rng(20261223);
  std::string ours = ".c.obj:\n\tcc -c -o $*.obj $<\n\n";
  std::string gnu = ".SUFFIXES:\n.SUFFIXES: .c .obj\n.c.obj:\n\tcc -c -o $*.obj $<\n\n";
  std::string all = "all:";
  for (int g = 0; g < GROUPS; ++g) all += " g" + std::to_string(g);
  ours += all + "\n";
  gnu += all + "\n";
  for (int g = 0; g < GROUPS; ++g) {
    std::string line = "g" + std::to_string(g) + ":";
    for (int i = g; i < TARGETS; i += GROUPS) line += " o" + std::to_string(i) + ".obj";
    ours += line + "\n";
    gnu += line + "\n";
  }
  for (int i = 0; i < TARGETS; ++i) {
    std::string line =
        "o" + std::to_string(i) + ".obj: h" + std::to_string(rng() % HEADERS) + ".h\n";
    ours += line;
    gnu += line;
    touch(dir + "/o" + std::to_string(i) + ".c", OLD);
    if (objects) touch(dir + "/o" + std::to_string(i) + ".obj", NEWER);
  }
  for (int h = 0; h < HEADERS; ++h) touch(dir + "/h" + std::to_string(h) + ".h", OLD);
  std::ofstream(dir + "/makefile") << ours;
  std::ofstream(dir + "/gnu.mk") << gnu;
}

// Writes a project of COMMANDS grouping targets that each run one trivial program: the cost of
// finding and launching programs, which a real build pays for every compile.
void generatecommands(const std::string& dir) {
  mkdir(dir.c_str(), 0755);
  std::string all = "all:", rules;
  for (int i = 0; i < COMMANDS; ++i) {
    all += " c" + std::to_string(i);
    rules += "c" + std::to_string(i) + ":\n\ttrue\n";
  }
  std::ofstream(dir + "/makefile") << all + "\n" + rules;
  std::ofstream(dir + "/gnu.mk") << ".PHONY:" + all.substr(4) + "\n" + all + "\n" + rules;
}

std::string ownbin() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, n);
  return path.substr(0, path.rfind('/'));
}

// Runs one program in dir with its output discarded; the seconds it took, or -1 on failure.
double timed(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> store = args;
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

void run(benchmark::State& state, const char* project, std::vector<std::string> args) {
  for (auto _ : state) {
    double t = timed(root + "/" + project, args);
    if (t < 0) {
      state.SkipWithError("the run failed");
      break;
    }
    state.SetIterationTime(t);
  }
}

void dosmake_noop(benchmark::State& s) {
  run(s, "noop", {ownbin() + "/dosmake"});
}
void gnumake_noop(benchmark::State& s) {
  run(s, "noop", {"make", "-r", "-s", "-f", "gnu.mk"});
}
void dosmake_dryrun(benchmark::State& s) {
  run(s, "dry", {ownbin() + "/dosmake", "-n"});
}
void gnumake_dryrun(benchmark::State& s) {
  run(s, "dry", {"make", "-r", "-n", "-f", "gnu.mk"});
}

void dosmake_commands(benchmark::State& s) {
  run(s, "cmds", {ownbin() + "/dosmake", "-s"});
}
void gnumake_commands(benchmark::State& s) {
  run(s, "cmds", {"make", "-r", "-s", "-f", "gnu.mk"});
}

double minimum(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
double maximum(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

#define SIDEBYSIDE(fn)                    \
  BENCHMARK(fn)                           \
      ->UseManualTime()                   \
      ->Unit(benchmark::kMillisecond)     \
      ->Repetitions(7)                    \
      ->ComputeStatistics("min", minimum) \
      ->ComputeStatistics("max", maximum) \
      ->ReportAggregatesOnly(true)

SIDEBYSIDE(dosmake_noop);
SIDEBYSIDE(gnumake_noop);
SIDEBYSIDE(dosmake_dryrun);
SIDEBYSIDE(gnumake_dryrun);
SIDEBYSIDE(dosmake_commands);
SIDEBYSIDE(gnumake_commands);

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/dosmake-noop-bench-XXXXXX";
  if (!mkdtemp(templ.data())) return 1;
  root = templ;
  generate(root + "/noop", true);
  generate(root + "/dry", false);
  generatecommands(root + "/cmds");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::string cmd = "rm -rf '" + root + "'";
  return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
