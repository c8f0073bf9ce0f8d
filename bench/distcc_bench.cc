// A project of N C sources (100 by default) built from clean three ways, alternated in every
// round: sequentially with the host compiler, with it at 15 jobs, and with the compiler wrapper
// distcc in front of it at 16 jobs against two of its daemons started here on 127.0.0.1 (8
// slots each). On one machine the daemons lend no processor: the third way shows what the
// wrapper and the daemons cost, not what more machines would gain.
//
//   distcc_bench [--reps=R] [--dosmake=PROGRAM] [N]
//
// For each way: the minimum and median wall time over R rounds, the median CPU time of the
// build's processes and of the daemons' (user and system, the compilers included), and the
// ratio of the median wall time to that of the 15 jobs.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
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
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchhost.h"
#include "compiledaemon.h"

namespace {

using bench::bindir;
using bench::loadavg;
using bench::median;
using bench::now;

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// The CPU time of the process's children that have been waited for.
double childcpu() {
  rusage r;
  getrusage(RUSAGE_CHILDREN, &r);
  return seconds(r.ru_utime) + seconds(r.ru_stime);
}

// The CPU time of the processes of group pgid, those that ended and were waited for by them
// included.
double groupcpu(pid_t pgid) {
  double ticks = 0;
  DIR* d = opendir("/proc");
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    std::vector<std::string> f((std::istream_iterator<std::string>(rest)),
                               std::istream_iterator<std::string>());
    // After the name: state, ppid, pgrp, ... utime (12th), stime, cutime, cstime.
    if (f.size() < 15 || std::atol(f[2].c_str()) != pgid) continue;
    for (int k = 11; k <= 14; ++k) ticks += std::atof(f[static_cast<size_t>(k)].c_str());
  }
  closedir(d);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void writefile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The project: sources of some work for the optimiser each, and a makefile whose compiler is
// the host's unless -DCC names another.
void project(const std::string& dir, int n, std::vector<std::string>* objects) {
  std::string all = "all:";
  for (int i = 0; i < n; ++i) {
    std::string name = "s" + std::to_string(i);
    all += " " + name + ".obj";
    objects->push_back(dir + "/" + name + ".obj");
    std::string body = "#include \"common.h\"\n";
    for (int k = 0; k < 20; ++k)
      body += "int f" + std::to_string(i) + "_" + std::to_string(k) +
              "(int x) {\n  int t = 0;\n  for (int i = 0; i < x; ++i) t += SCALE(i) ^ " +
              std::to_string(i * 20 + k) + ";\n  return t;\n}\n";
    writefile(dir + "/" + name + ".c", body);
  }
  writefile(dir + "/common.h", "#define SCALE(v) ((v) * 3 + 1)\n");
  writefile(dir + "/makefile", "!if !$d(CC)\nCC = cc\n!endif\nCFLAGS = -O2\n" + all +
                                   "\n.c.obj:\n\t$(CC) $(CFLAGS) -c -o $*.obj $<\n");
}

struct way {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<double> wall, cpu, daemons;
};

}  // namespace

int main(int argc, char** argv) {
  int reps = 5, sources = 100;
  std::string dosmake = bindir() + "/dosmake";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--reps=", 7) == 0)
      reps = std::atoi(argv[i] + 7);
    else if (std::strncmp(argv[i], "--dosmake=", 10) == 0)
      dosmake = argv[i] + 10;
    else
      sources = std::atoi(argv[i]);
  }
  if (std::system("command -v distccd >/dev/null") != 0) {
    std::fprintf(stderr, "distcc_bench: distccd is not on PATH (tools/setup installs it)\n");
    return 1;
  }
  char tmpl[] = "/tmp/distccbenchXXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::vector<std::string> objects;
  project(dir, sources, &objects);
  std::string state = dir + "/.distcc";
  mkdir(state.c_str(), 0755);

  int ports[2] = {compiledaemon::freeport(), compiledaemon::freeport()};
  pid_t daemons[2];
  for (int k = 0; k < 2; ++k)
    daemons[k] =
        compiledaemon::start(ports[k], dir + "/daemon" + std::to_string(k) + ".log", "warning");
  std::string hosts = "DISTCC_HOSTS=127.0.0.1:" + std::to_string(ports[0]) +
                      "/8 127.0.0.1:" + std::to_string(ports[1]) + "/8";
  const char* path = std::getenv("PATH");
  std::string pathentry = std::string("PATH=") + (path ? path : "/usr/bin:/bin");

  std::vector<way> ways = {
      {"sequential, host compiler", {}, {pathentry}, {}, {}, {}},
      {"15 jobs, host compiler", {}, {pathentry, "DOSMAKE_JOBS=15"}, {}, {}, {}},
      {"16 jobs, distcc, 2 local daemons",
       {"-DCC=distcc cc"},
       {pathentry, "DOSMAKE_JOBS=16", hosts, "DISTCC_DIR=" + state, "DISTCC_FALLBACK=0",
        "DISTCC_BACKOFF_PERIOD=0"},
       {},
       {},
       {}},
  };
  std::string before = loadavg();
  for (int r = 0; r < reps; ++r) {
    for (size_t k = 0; k < ways.size(); ++k) {
      way& w = ways[(k + static_cast<size_t>(r)) % ways.size()];
      for (const std::string& o : objects) unlink(o.c_str());
      std::vector<std::string> words = {dosmake};
      for (const std::string& a : w.args) words.push_back(a);
      std::vector<char*> av, ev;
      for (std::string& s : words) av.push_back(s.data());
      av.push_back(nullptr);
      for (std::string& s : w.env) ev.push_back(s.data());
      ev.push_back(nullptr);
      posix_spawn_file_actions_t acts;
      posix_spawn_file_actions_init(&acts);
      posix_spawn_file_actions_addchdir_np(&acts, dir.c_str());
      posix_spawn_file_actions_addopen(&acts, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
      double d0 = groupcpu(daemons[0]) + groupcpu(daemons[1]);
      double c0 = childcpu(), t0 = now();
      pid_t pid;
      int status = -1;
      if (posix_spawn(&pid, av[0], &acts, nullptr, av.data(), ev.data()) == 0)
        waitpid(pid, &status, 0);
      double t1 = now(), c1 = childcpu();
      double d1 = groupcpu(daemons[0]) + groupcpu(daemons[1]);
      posix_spawn_file_actions_destroy(&acts);
      if (status != 0) {
        std::fprintf(stderr, "distcc_bench: the build \"%s\" failed\n", w.name);
        return 1;
      }
      w.wall.push_back(t1 - t0);
      w.cpu.push_back(c1 - c0);
      w.daemons.push_back(d1 - d0);
    }
  }
  for (pid_t d : daemons) {
    kill(-d, SIGTERM);
    waitpid(d, nullptr, 0);
  }
  std::system(("rm -rf '" + dir + "'").c_str());

  double base = median(ways[1].wall);
  std::printf("%d sources, %d rounds, the ways alternated; load average before %s, after %s\n",
              sources, reps, before.c_str(), loadavg().c_str());
  std::printf("%-34s %9s %9s %9s %9s %7s\n", "build", "min s", "median s", "cpu s", "daemon s",
              "ratio");
  for (const way& w : ways)
    std::printf("%-34s %9.3f %9.3f %9.3f %9.3f %7.2f\n", w.name,
                *std::min_element(w.wall.begin(), w.wall.end()), median(w.wall), median(w.cpu),
                median(w.daemons), median(w.wall) / base);
  return 0;
}
