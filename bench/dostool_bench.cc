// The cost of a stand-in beside the host tool it drives: a compile by doscc beside the same
// host compile started directly (the argument vector the stand-in forms, dependency list
// included), and a link by doslink beside the same c++ link, alternated, R repetitions each.
// Figures: the median and the minimum of the wall time and of the CPU time of the process and
// its children; ratios to the host tool of the same run.
//
//   dostool_bench [--reps=R]     (R: 30 by default)
#include <limits.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "benchhost.h"

extern char** environ;

namespace {

using bench::bindir;
using bench::loadavg;
using bench::median;

struct sample {
  double wall;  // ms
  double cpu;   // ms, user and system of the process and its children
};

// Runs argv (found along PATH) and waits; exits the benchmark when it fails.
sample run(const std::vector<std::string>& argv) {
  std::vector<char*> v;
  for (const std::string& a : argv) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, v[0], nullptr, nullptr, v.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", v[0]);
    std::exit(1);
  }
  int status;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", v[0]);
    std::exit(1);
  }
  double cpu = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
               (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), cpu};
}

void report(const char* what, const std::vector<sample>& tool, const std::vector<sample>& host) {
  std::vector<double> tw, tc, hw, hc;
  for (const sample& s : tool) tw.push_back(s.wall), tc.push_back(s.cpu);
  for (const sample& s : host) hw.push_back(s.wall), hc.push_back(s.cpu);
  double tmin = *std::min_element(tw.begin(), tw.end());
  double hmin = *std::min_element(hw.begin(), hw.end());
  std::printf("%-8s stand-in wall median %6.2f ms min %6.2f ms, cpu median %6.2f ms\n", what,
              median(tw), tmin, median(tc));
  std::printf("%-8s host     wall median %6.2f ms min %6.2f ms, cpu median %6.2f ms\n", what,
              median(hw), hmin, median(hc));
  std::printf("%-8s ratio    wall median %.3f min %.3f, cpu median %.3f\n", what,
              median(tw) / median(hw), tmin / hmin, median(tc) / median(hc));
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 30;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--reps=", 7) == 0) reps = std::atoi(argv[i] + 7);
  std::string tools = bindir() + "/../libexec/dosmake/tools/";
  char dir[] = "/tmp/dostool-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  mkdir("inc", 0755);
  std::ofstream("inc/defs.h") << "#define N 1\n";
  std::ofstream("main.c") << "#include <stdio.h>\n#include \"defs.h\"\n"
                             "int main(void) { printf(\"%d\\n\", N); return 0; }\n";
  const std::vector<std::string> doscc = {tools + "doscc", "-c",    "-ml",   "-O2",
                                          "-w-pro",        "-Iinc", "main.c"};
  const std::vector<std::string> cc = {"cc",
                                       "-c",
                                       "-x",
                                       "c",
                                       "main.c",
                                       "-o",
                                       "main.obj",
                                       "-O2",
                                       "-Iinc",
                                       "-fcommon",
                                       "-Wno-error=implicit-function-declaration",
                                       "-Wno-error=implicit-int",
                                       "-Wno-error=int-conversion",
                                       "-Wno-error=incompatible-pointer-types",
                                       "-MD",
                                       "-MF",
                                       "main.d"};
  const std::vector<std::string> doslink = {tools + "doslink", "/x", "c0s", "main,prog,,cs;"};
  const std::vector<std::string> cxx = {"c++", "-o", "prog.exe", "main.obj", "-lm"};
  std::vector<sample> a, b, c, d;
  std::printf("load average before: %s\n", loadavg().c_str());
  for (int i = 0; i < reps; ++i) {
    a.push_back(run(doscc));
    b.push_back(run(cc));
  }
  for (int i = 0; i < reps; ++i) {
    c.push_back(run(doslink));
    d.push_back(run(cxx));
  }
  report("compile", a, b);
  report("link", c, d);
  std::printf("load average after: %s\n", loadavg().c_str());
  for (const char* f : {"inc/defs.h", "main.c", "main.obj", "main.dep", "main.d", "prog.exe"})
    unlink(f);
  rmdir("inc");
  chdir("/");
  rmdir(dir);
  return 0;
}
