// Full builds beside the machine's floor, in one run: a generated flat project of N empty sources
// made into objects by `.c.obj:` and gathered into groups, each command one launch of a small
// static program that creates its target. The spawn floor is the same N launches, one after the
// other, with posix_spawn and waitpid. The same build with the program found along PATH, in a
// directory after every one of the run's own PATH, shows what the program search adds, and the
// same build by the command interpreter's copy (up to 1,000 sources) what its start adds. Beside it
// the no-op and -n runs of the built project against the stat floor (every source and object name
// given to stat once), the macro-heavy shape (one macro per rule naming its target), the batching
// shape (the extended dialect's braces join the compiles into few commands) against the build of
// one command per source, GNU make on the same graph when it is on PATH, the no-op run of the same
// tree in upper case (the makefile naming it in lower case), each run beside one of the tree in
// lower case, with a table of the two (minimum and median wall time, median CPU time), and a
// build of 500 sources in a directory that holds 50,000 unrelated files besides; and the command
// interpreter's ren and copy of N files (N up to 10,000) beside plain renames and copies. The deep
// shape chains the same objects, each depending on the next, for the -n and no-op runs (beside the
// stat floor of the objects alone) and (up to 10,000) the full build.
//
//   build_bench [--reps=R] [--dosmake=PROGRAM] [--against=PROGRAM] [--nogmake] [--nobuild] [N ...]
//   build_bench --noop [--reps=R] [--dosmake=PROGRAM] [--peer=PROGRAM ...] [N ...]
//   build_bench --parallel [--reps=R] [--dosmake=PROGRAM] [--against=PROGRAM] [--jobs=1,4,15]
//               [--commands=spin,cc] [--nopeers] [--walk] [N ...]
//
// (N: 1000 10000 by default; --nobuild leaves out the full builds, --nogmake the peer.)
// PROGRAM may be several words, a launcher before the program ("tools/wine dosmake.exe"; absolute
// names, since the runs start in the project's directory). --noop measures the flat no-op, that
// of the tree in upper case and -n alone, R times each, alternated with the start floor (the same
// program on a makefile whose one target is itself) and with each peer's run of the same tree
// (--peer may be given again): for builds whose runs are long, as those of the Windows programs
// under Wine are. --against names another build of dosmake (the state before a change): the
// no-op and -n runs of every shape then alternate the two programs, and a table gives each one's
// minimum and median wall time beside the median CPU time of all its threads, and the ratio of
// the medians.
//
// --parallel builds the flat project from clean with each command named (spin: a static program
// that spins for 20 ms of processor time and creates its target; cc: the host's `cc -c` of a small
// C source; touch: tch) at each job count (DOSMAKE_JOBS; none for 1), R times each, alternated
// with GNU make and ninja at the same counts on the same graph (unless --nopeers) and with the
// build that --against names (as "other", its ratios to the peers beside ours), and prints
// minimum and median wall time, median CPU time of the whole run and of the program alone, peak
// memory (the largest of the runs and their median, and dosmake's beside its sequential one's),
// the median over the ideal (dosmake's sequential median over the job count) and over the
// faster peer's; then the no-op and -n runs with the most jobs beside the sequential ones,
// alternated, and the machine's load averages.
//
// Every figure is the minimum over R repetitions (5 R for the no-op and -n runs), and for the flat
// no-op and -n runs also their mean; ratios are to the floor (its minimum) of the same run. Peak
// memory is the largest resident set of the run (wait4), as the kernel counts it: on a machine
// of many processors that count strays from the pages the process holds, by up to some hundreds
// of KB either way (run under one processor, with taskset, it does not), hence the median.
// --walk also counts the pages of each program itself (not of the programs it runs) as it runs,
// by the kernel's walk of them, as often as they can be read (which takes one processor), and
// shows the median of the runs' largest counts.
#include <fcntl.h>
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
#include <iterator>
#include <string>
#include <vector>

#include "benchhost.h"

extern char** environ;

namespace {

constexpr int GROUPSIZE = 100;    // members of one grouping rule, well within the line buffer
constexpr int COPYBUILDS = 1000;  // the most sources built by the interpreter's copy
constexpr time_t OLD = 1000000000, NEWER = OLD + 1000;

using bench::bindir;
using bench::loadavg;
using bench::median;
using bench::now;

std::string object(int i) {
  return "x_" + std::to_string(i) + ".obj";
}
std::string source(int i) {
  return "x_" + std::to_string(i) + ".c";
}

// Rules that gather the names into groups of at most GROUPSIZE, level by level, up to `all`.
std::string grouping(std::vector<std::string> names) {
  std::string text;
  for (int level = 0; names.size() > GROUPSIZE; ++level) {
    std::vector<std::string> groups;
    for (size_t at = 0; at < names.size(); at += GROUPSIZE) {
      std::string g = "g" + std::to_string(level) + "_" + std::to_string(groups.size());
      text += g + ":";
      for (size_t k = at; k < std::min(names.size(), at + GROUPSIZE); ++k) text += " " + names[k];
      text += "\n";
      groups.push_back(g);
    }
    names.swap(groups);
  }
  std::string all = "all:";
  for (const std::string& n : names) all += " " + n;
  return all + "\n" + text;
}

void settime(const std::string& path, time_t t) {
  struct timespec ts[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, path.c_str(), ts, 0);
}

bool copyprogram(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  out.close();
  return in && chmod(to.c_str(), 0755) == 0;
}

// The project of n sources in dir: makefile (ours), macros.mak (the macro-heavy shape) and
// gnu.mk (the same graph for GNU make), with the stand-in compiler tch beside them.
bool generate(const std::string& dir, int n, int others = 0) {
  mkdir(dir.c_str(), 0755);
  for (int i = 0; i < others; ++i) std::ofstream(dir + "/u_" + std::to_string(i) + ".txt").close();
  std::vector<std::string> objects;
  std::string macros = ".c.obj:\n\ttch $*.obj\n";
  for (int i = 0; i < n; ++i) {
    std::string s = dir + "/" + source(i);
    std::ofstream(s).close();
    settime(s, OLD);
    objects.push_back(object(i));
    macros += "O" + std::to_string(i) + " = " + object(i) + "\n";
    macros += "$(O" + std::to_string(i) + "): " + source(i) + "\n";
  }
  std::string groups = grouping(objects);
  std::ofstream(dir + "/makefile") << ".c.obj:\n\ttch $*.obj\n" << groups;
  std::ofstream(dir + "/macros.mak") << groups << macros;
  // The batching shape: the extended dialect joins the compiles into as few commands as the line
  // buffer allows.
  std::ofstream(dir + "/batch.mak") << "DOSMAKE_EXTENSIONS = 1\n.c.obj:\n\ttch{ $*.obj}\n"
                                    << groups;
  std::ofstream(dir + "/gnu.mk") << ".SUFFIXES:\n.SUFFIXES: .c .obj\n.c.obj:\n\t./tch $*.obj\n"
                                 << groups;
  // The same compiler found along PATH: ptch lies in a directory after all of the run's own.
  std::ofstream(dir + "/path.mak") << ".c.obj:\n\tptch $*.obj\n" << groups;
  std::ofstream(dir + "/gnupath.mk") << ".SUFFIXES:\n.SUFFIXES: .c .obj\n.c.obj:\n\tptch $*.obj\n"
                                     << groups;
  // Each object made by the command interpreter's copy: one start of the interpreter a source.
  std::ofstream(dir + "/copy.mak") << ".c.obj:\n\tcopy $*.c $*.obj\n" << groups;
  mkdir((dir + "/pbin").c_str(), 0755);
  return copyprogram(bindir() + "/touchtarget", dir + "/tch") &&
         copyprogram(bindir() + "/touchtarget", dir + "/pbin/ptch");
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Renames every source and object to upper case, or back.
void recase(const std::string& dir, int n, bool up) {
  for (int i = 0; i < n; ++i)
    for (const std::string& name : {source(i), object(i)}) {
      std::string lower = dir + "/" + name, caps = dir + "/" + upper(name);
      if (rename((up ? lower : caps).c_str(), (up ? caps : lower).c_str()) != 0) std::exit(1);
    }
}

void clean(const std::string& dir, int n) {
  for (int i = 0; i < n; ++i) unlink((dir + "/" + object(i)).c_str());
}

struct measure {
  double seconds;
  long peakkb;
  double cpu;     // user and system time of all its threads and of the programs it ran
  double owncpu;  // of its own threads alone (in the clock ticks of the process table)
  long walkedkb;  // the most pages the process itself was seen to hold, with --walk
};

// With --walk, the pages of each process run are counted while it runs, as often as they can be:
// the kernel's summary of its mappings, whose resident figure is a walk of its pages.
bool walking;

// The resident set of process pid by the walk of its pages, in KB; -1 when it cannot be read.
long walked(const char* path) {
  char buf[4096];
  int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  const char* p = std::strstr(buf, "\nRss:");
  return p ? std::atol(p + 5) : -1;
}

// The user and system time of the ended (not yet reaped) process pid itself, from its entry in
// the process table; -1 when it cannot be read.
double owntime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = text.rfind(')');
  if (at == std::string::npos) return -1;
  // After the name: the state (field 3) ... user time (14) and system time (15).
  std::vector<std::string> fields;
  for (size_t from = at + 2, cut; from < text.size(); from = cut + 1) {
    cut = text.find(' ', from);
    if (cut == std::string::npos) cut = text.size();
    fields.push_back(text.substr(from, cut - from));
  }
  if (fields.size() < 13) return -1;
  return static_cast<double>(std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs a program in dir with its output discarded, with env ("NAME=VALUE" entries) added to its
// environment; fails the bench when it fails.
measure runin(const std::string& dir, const std::vector<std::string>& args,
              const std::vector<std::string>& env = {}) {
  // The program's words (a launcher and its program), then its arguments.
  std::vector<std::string> store;
  size_t from = 0;
  for (size_t cut; (cut = args[0].find(' ', from)) != std::string::npos; from = cut + 1)
    store.push_back(args[0].substr(from, cut - from));
  store.push_back(args[0].substr(from));
  store.insert(store.end(), args.begin() + 1, args.end());
  std::vector<char*> argv;
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  double start = now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // Its own time is read while it is ended but not reaped; the wait's figures include those of
  // the programs it ran.
  siginfo_t info;
  long most = 0;
  if (walking) {
    std::string rollup = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    for (;;) {
      info.si_pid = 0;
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 &&
          info.si_pid == pid)
        break;
      most = std::max(most, walked(rollup.c_str()));
    }
  } else {
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  }
  double end = now();
  double own = owntime(pid);
  int status = 0;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed in %s\n", args[0].c_str(), dir.c_str());
    std::exit(1);
  }
  double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
               static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
  return {end - start, ru.ru_maxrss, cpu, own, most};
}

// Runs in dir with the directory of ptch put after every directory of the run's PATH.
measure runonpath(const std::string& dir, const std::vector<std::string>& args) {
  const char* was = std::getenv("PATH");
  std::string saved = was ? was : "";
  setenv("PATH", (saved.empty() ? "" : saved + ":").append(dir + "/pbin").c_str(), 1);
  measure m = runin(dir, args);
  setenv("PATH", saved.c_str(), 1);
  return m;
}

// The number of directories on the run's PATH.
int pathdirs() {
  const char* p = std::getenv("PATH");
  if (!p || !*p) return 0;
  return 1 + static_cast<int>(std::count(p, p + std::strlen(p), ':'));
}

// The spawn floor: the n commands of the build, launched and waited for one after the other.
double spawnfloor(const std::string& dir, int n) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) std::exit(1);
  double start = now();
  for (int i = 0; i < n; ++i) {
    std::string target = object(i);
    char prog[] = "tch";
    char* argv[] = {prog, target.data(), nullptr};
    pid_t pid;
    int status;
    if (posix_spawn(&pid, "tch", nullptr, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid)
      std::exit(1);
  }
  double end = now();
  if (chdir(cwd) != 0) std::exit(1);
  return end - start;
}

// The stat floor: every name the makefile gives, sources (unless only the objects) and objects,
// queried once.
double statfloor(const std::string& dir, int n, bool objectsonly = false) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    if (!objectsonly) names.push_back(dir + "/" + source(i));
    names.push_back(dir + "/" + object(i));
  }
  double start = now();
  struct stat st;
  for (const std::string& name : names) stat(name.c_str(), &st);
  return now() - start;
}

struct best {
  double seconds = 1e30;
  long peakkb = 0;
  double total = 0;  // of the runs, for their mean
  int runs = 0;
  std::vector<double> walls, cpus, owncpus, peaks, walks;  // of each run, for the medians
  void add(measure m) {
    seconds = std::min(seconds, m.seconds);
    peakkb = std::max(peakkb, m.peakkb);
    total += m.seconds;
    ++runs;
    walls.push_back(m.seconds);
    cpus.push_back(m.cpu);
    owncpus.push_back(m.owncpu);
    peaks.push_back(static_cast<double>(m.peakkb));
    walks.push_back(static_cast<double>(m.walkedkb));
  }
  void add(double s) { seconds = std::min(seconds, s); }
  // The same runs by their mean: what a run costs on average, waits at its end included.
  best mean() const {
    best m = *this;
    if (runs) m.seconds = total / runs;
    return m;
  }
};

void row(const char* what, int n, const best& floor, const best& ours, const best* gnu) {
  std::printf("| %-18s | %7d | %9.1f ms | %9.1f ms | %5.2fx | %6.1f MB |", what, n,
              floor.seconds * 1e3, ours.seconds * 1e3, ours.seconds / floor.seconds,
              static_cast<double>(ours.peakkb) / 1024);
  if (gnu)
    std::printf(" %9.1f ms | %5.2fx |\n", gnu->seconds * 1e3, gnu->seconds / floor.seconds);
  else
    std::printf("            |        |\n");
  std::fflush(stdout);
}

// Every object made newer than its source.
void built(const std::string& dir, int n) {
  for (int i = 0; i < n; ++i) {
    std::string o = dir + "/" + object(i);
    std::ofstream(o).close();
    settime(o, NEWER);
  }
}

// The flat no-op, the no-op of the tree in upper case on disk (the makefile naming it in lower
// case) and -n, alone, reps times each, each round the stat floor, the program's start floor (a
// makefile whose one target is itself, with nothing to do), the program's run and each peer's.
// The no-op's missing names are the grouping targets; those of -n are the objects too.
void noopalone(const std::string& dir, int n, int reps, const std::string& dosmake,
               const std::vector<std::string>& peers) {
  std::ofstream(dir + "/start.mak") << "start.mak:\n";
  const char* const shapes[] = {"no-op", "no-op, upper case", "-n"};
  for (int shape = 0; shape < 3; ++shape) {
    bool dry = shape == 2;
    if (dry)
      clean(dir, n);
    else if (shape == 0)
      built(dir, n);
    if (shape == 1) recase(dir, n, true);
    std::vector<std::string> args = {dosmake};
    if (dry) args.push_back("-n");
    best stats, start, ours;
    std::vector<best> theirs(peers.size());
    for (int r = 0; r < reps; ++r) {
      stats.add(statfloor(dir, n));
      start.add(runin(dir, {dosmake, "-fstart.mak"}));
      ours.add(runin(dir, args));
      for (size_t p = 0; p < peers.size(); ++p) {
        args[0] = peers[p];
        theirs[p].add(runin(dir, args));
      }
      args[0] = dosmake;
    }
    if (shape == 1) recase(dir, n, false);
    const char* what = shapes[shape];
    row("start", n, stats, start, nullptr);
    row(what, n, stats, ours, nullptr);
    row("  its mean", n, stats, ours.mean(), nullptr);
    for (size_t p = 0; p < peers.size(); ++p) {
      std::printf("peer %zu: %s\n", p + 1, peers[p].c_str());
      row(what, n, stats, theirs[p], nullptr);
      row("  its mean", n, stats, theirs[p].mean(), nullptr);
      std::printf("|   %s / peer %zu's | %7d | %.3gx |\n", what, p + 1, n,
                  ours.seconds / theirs[p].seconds);
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Another build's runs beside this one's, alternated: minimum and median wall time, median CPU
// time, and this build's medians over the other's.
void versus(const char* what, int n, const best& other, const best& ours) {
  std::printf("| %-18s | %7d | %7.1f | %7.1f | %7.1f | %7.1f | %7.1f | %7.1f | %5.3fx | %5.3fx |\n",
              what, n, other.seconds * 1e3, median(other.walls) * 1e3, median(other.cpus) * 1e3,
              ours.seconds * 1e3, median(ours.walls) * 1e3, median(ours.cpus) * 1e3,
              median(ours.walls) / median(other.walls), median(ours.cpus) / median(other.cpus));
  std::fflush(stdout);
}

// The runs of both builds with the same arguments, the other's first every second repetition.
void alternate(int r, const std::string& dir, const std::string& ours, const std::string& other,
               std::vector<std::string> args, best* mine, best* theirs) {
  std::vector<std::string> a = args, b = args;
  a.insert(a.begin(), ours);
  b.insert(b.begin(), other);
  if (other.empty()) {
    mine->add(runin(dir, a));
  } else if (r % 2) {
    theirs->add(runin(dir, b));
    mine->add(runin(dir, a));
  } else {
    mine->add(runin(dir, a));
    theirs->add(runin(dir, b));
  }
}

// The words of a list written with commas.
std::vector<std::string> words(const char* list) {
  std::vector<std::string> out;
  std::string text = list;
  for (size_t from = 0, cut; from <= text.size(); from = cut + 1) {
    cut = text.find(',', from);
    if (cut == std::string::npos) cut = text.size();
    if (cut > from) out.push_back(text.substr(from, cut - from));
  }
  return out;
}

std::vector<int> numbers(const char* list) {
  std::vector<int> out;
  for (const std::string& w : words(list))
    if (std::atoi(w.c_str()) > 0) out.push_back(std::atoi(w.c_str()));
  return out;
}

// The parallel rows: the flat project built by commands that cost processor time, at several job
// counts, beside the peers' builds of the same graph with the same counts (each run a build from
// clean, the programs' order turned round every repetition), and beside the ideal, the
// sequential build's median over the job count.

constexpr int SPINMS = 20;  // the processor time of one command of the "spin" rows

// The commands of the parallel rows: the rule's command for dosmake and GNU make, and ninja's.
struct command {
  const char* name;
  const char* ours;   // after ".c.obj:"
  const char* gnu;    // the same for GNU make, run in the project's directory
  const char* ninja;  // the rule's command, $out the object
};
const command COMMANDS[] = {
    {"spin", "spn 20 $*.obj", "./spn 20 $*.obj", "./spn 20 $out"},
    {"cc", "cc -c $*.c -o $*.obj", "cc -c $*.c -o $*.obj", "cc -c $in -o $out"},
    {"touch", "tch $*.obj", "./tch $*.obj", "./tch $out"},
};

// The project of n small C sources in dir, with a makefile for dosmake (NAME.mak), for GNU make
// (NAME.mk) and for ninja (NAME.ninja) for each command, the grouping targets as phony edges
// there.
bool generateparallel(const std::string& dir, int n) {
  mkdir(dir.c_str(), 0755);
  std::vector<std::string> objects;
  std::string edges;
  for (int i = 0; i < n; ++i) {
    std::string s = dir + "/" + source(i);
    std::ofstream(s) << "static int t[4] = {1, 2, 3, " << i << "};\n\nint f_" << i
                     << "(int x) {\n  int s = 0;\n  for (int k = 0; k < 4; ++k) s += t[k] * x;\n"
                     << "  return s;\n}\n";
    settime(s, OLD);
    objects.push_back(object(i));
    edges += "build " + object(i) + ": c " + source(i) + "\n";
  }
  std::string groups = grouping(objects);
  std::string phony;
  for (size_t from = 0, cut; from < groups.size(); from = cut + 1) {
    cut = groups.find('\n', from);
    std::string line = groups.substr(from, cut - from);
    size_t colon = line.find(':');
    phony += "build " + line.substr(0, colon) + ": phony" + line.substr(colon + 1) + "\n";
  }
  for (const command& c : COMMANDS) {
    std::ofstream(dir + "/" + c.name + ".mak") << ".c.obj:\n\t" << c.ours << "\n" << groups;
    std::ofstream(dir + "/" + c.name + ".mk")
        << ".SUFFIXES:\n.SUFFIXES: .c .obj\n.c.obj:\n\t" << c.gnu << "\n"
        << groups;
    std::ofstream(dir + "/" + c.name + ".ninja") << "rule c\n  command = " << c.ninja << "\n"
                                                 << edges << phony << "default all\n";
  }
  return copyprogram(bindir() + "/touchtarget", dir + "/tch") &&
         copyprogram(bindir() + "/spintarget", dir + "/spn");
}

// The machine's load averages over 1, 5 and 15 minutes.
// The objects and the peers' records of a build removed.
void cleanparallel(const std::string& dir, int n) {
  clean(dir, n);
  unlink((dir + "/.ninja_log").c_str());
  unlink((dir + "/.ninja_deps").c_str());
}

struct program {
  const char* name;
  best runs;
};

// A row of one program's runs: minimum and median wall time, median CPU time of the whole run
// (commands included) and of the program's own threads, peak memory (the largest and the median
// of the runs' peaks), and the median over the ideal and over the faster peer's.
void parrow(const char* cmd, int n, int jobs, const program& p, double ideal, double peer) {
  double med = median(p.runs.walls);
  std::printf("| %-5s | %6d | %4d | %-7s | %9.1f | %9.1f | %9.1f | %7.1f | %6.1f | %6.1f |", cmd, n,
              jobs, p.name, p.runs.seconds * 1e3, med * 1e3, median(p.runs.cpus) * 1e3,
              median(p.runs.owncpus) * 1e3, static_cast<double>(p.runs.peakkb) / 1024,
              median(p.runs.peaks) / 1024);
  if (walking) std::printf(" %6.2f |", median(p.runs.walks) / 1024);
  if (ideal > 0)
    std::printf(" %6.2fx |", med / ideal);
  else
    std::printf("         |");
  if (peer > 0)
    std::printf(" %6.3fx |\n", med / peer);
  else
    std::printf("         |\n");
  std::fflush(stdout);
}

// The full builds of command c at each job count, reps times each, the programs alternating:
// dosmake, the other build of it (when against names one) and the peers.
void parbuilds(const std::string& dir, int n, const command& c, const std::vector<int>& counts,
               int reps, const std::string& dosmake, const std::string& against, bool peers) {
  double sequential = 0;                              // dosmake's median with one job
  double seqpeak = 0, seqmedpeak = 0, seqwalked = 0;  // its peak memory: largest, median, walked
  std::printf("load average before: %s\n", loadavg().c_str());
  for (int jobs : counts) {
    std::vector<program> progs = {{"dosmake", {}}};
    if (!against.empty()) progs.push_back({"other", {}});
    size_t firstpeer = progs.size();
    if (peers) {
      progs.push_back({"make", {}});
      progs.push_back({"ninja", {}});
    }
    const size_t nprogs = progs.size();
    std::string j = std::to_string(jobs);
    std::string mak = std::string("-f") + c.name + ".mak";
    std::string mk = std::string(c.name) + ".mk", ninja = std::string(c.name) + ".ninja";
    std::vector<std::string> env;
    if (jobs > 1) env.push_back("DOSMAKE_JOBS=" + j);
    for (int r = 0; r < reps; ++r)
      for (size_t k = 0; k < nprogs; ++k) {
        size_t which = (static_cast<size_t>(r) + k) % nprogs;
        cleanparallel(dir, n);
        std::string name = progs[which].name;
        measure m;
        if (name == "dosmake")
          m = runin(dir, {dosmake, mak}, env);
        else if (name == "other")
          m = runin(dir, {against, mak}, env);
        else if (name == "make")
          m = runin(dir, {"make", "-r", "-j" + j, "-f", mk});
        else
          m = runin(dir, {"ninja", "-j" + j, "-f", ninja});
        progs[which].runs.add(m);
      }
    if (jobs == 1) sequential = median(progs[0].runs.walls);
    double ideal = jobs > 1 && sequential > 0 ? sequential / jobs : 0;
    double faster = 0;
    for (size_t k = firstpeer; k < nprogs; ++k) {
      double m = median(progs[k].runs.walls);
      if (faster == 0 || m < faster) faster = m;
    }
    for (size_t k = 0; k < nprogs; ++k)
      parrow(c.name, n, jobs, progs[k], ideal, k < firstpeer ? faster : 0);
    if (jobs == 1) {
      seqpeak = static_cast<double>(progs[0].runs.peakkb);
      seqmedpeak = median(progs[0].runs.peaks);
      seqwalked = median(progs[0].runs.walks);
    }
    if (jobs > 1 && sequential > 0)
      std::printf("|   sequential dosmake / dosmake with %d jobs: %.2fx |\n", jobs,
                  sequential / median(progs[0].runs.walls));
    if (jobs > 1 && seqpeak > 0)
      std::printf("|   dosmake's peak with %d jobs / sequential: %.3fx, median peaks %.3fx |\n",
                  jobs, static_cast<double>(progs[0].runs.peakkb) / seqpeak,
                  median(progs[0].runs.peaks) / seqmedpeak);
    if (jobs > 1 && walking && seqwalked > 0)
      std::printf("|   dosmake's walked peak with %d jobs / sequential: %.3fx (median) |\n", jobs,
                  median(progs[0].runs.walks) / seqwalked);
  }
  std::printf("load average after: %s\n", loadavg().c_str());
}

// The no-op and -n runs with the most jobs beside the sequential ones, alternated, quick times
// each: minimum and median wall time, median CPU time, and the ratio of the medians.
void parnoop(const std::string& dir, int n, int jobs, int quick, const std::string& dosmake) {
  std::vector<std::string> env = {"DOSMAKE_JOBS=" + std::to_string(jobs)};
  for (int dry = 0; dry < 2; ++dry) {
    if (dry)
      cleanparallel(dir, n);
    else
      built(dir, n);
    std::vector<std::string> args = {dosmake, "-fspin.mak"};
    if (dry) args.push_back("-n");
    best seq, par;
    for (int r = 0; r < quick; ++r) {
      if (r % 2) par.add(runin(dir, args, env));
      seq.add(runin(dir, args));
      if (!(r % 2)) par.add(runin(dir, args, env));
    }
    const char* what = dry ? "-n" : "no-op";
    std::printf(
        "| %-5s | %6d | sequential: %7.2f | %7.2f | %7.2f | %d jobs: %7.2f | %7.2f | %7.2f | "
        "%5.3fx | %5.3fx | %5.1f / %5.1f MB |\n",
        what, n, seq.seconds * 1e3, median(seq.walls) * 1e3, median(seq.cpus) * 1e3, jobs,
        par.seconds * 1e3, median(par.walls) * 1e3, median(par.cpus) * 1e3,
        median(par.walls) / median(seq.walls), median(par.cpus) / median(seq.cpus),
        static_cast<double>(seq.peakkb) / 1024, static_cast<double>(par.peakkb) / 1024);
    std::fflush(stdout);
  }
}

// The parallel rows for each size.
int parallelrows(const std::string& root, const std::vector<int>& sizes, int reps,
                 const std::string& dosmake, const std::string& against,
                 const std::vector<int>& counts, const std::vector<std::string>& commands,
                 bool peers) {
  peers = peers && std::system("make --version >/dev/null 2>&1") == 0 &&
          std::system("ninja --version >/dev/null 2>&1") == 0;
  std::printf("processors: %ld; each spin command %d ms of processor time\n\n",
              sysconf(_SC_NPROCESSORS_ONLN), SPINMS);
  std::printf(
      "| cmd | sources | jobs | program | min, ms | median, ms | CPU, ms | own CPU | peak, MB "
      "| median peak |%s / ideal | / faster peer "
      "|\n|---|---|---|---|---|---|---|---|---|---|---|---|"
      "%s\n",
      walking ? " walked peak |" : "", walking ? "---|" : "");
  int most = *std::max_element(counts.begin(), counts.end());
  for (int n : sizes) {
    std::string dir = root + "/par" + std::to_string(n);
    if (!generateparallel(dir, n)) return 1;
    for (const command& c : COMMANDS)
      if (std::find(commands.begin(), commands.end(), c.name) != commands.end())
        parbuilds(dir, n, c, counts, reps, dosmake, against, peers);
    std::printf(
        "\n| run | sources | min | median | CPU | min | median | CPU | median ratio | CPU ratio | "
        "peak |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    parnoop(dir, n, most, std::max(20, reps * 10), dosmake);
    std::printf("load average: %s\n\n", loadavg().c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  rmdir(root.c_str());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  int reps = 3;
  bool gmake = std::system("make --version >/dev/null 2>&1") == 0;
  bool fullbuild = true;
  bool nooponly = false;
  std::string dosmake = bindir() + "/dosmake";
  std::string against;
  std::vector<std::string> peers;
  std::vector<int> sizes;
  bool parallel = false, parpeers = true;
  std::vector<int> counts = {1, 4, 15};
  std::vector<std::string> commands = {"spin", "cc"};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--reps=", 7) == 0)
      reps = std::max(1, std::atoi(argv[i] + 7));
    else if (std::strncmp(argv[i], "--dosmake=", 10) == 0)
      dosmake = argv[i] + 10;
    else if (std::strncmp(argv[i], "--against=", 10) == 0)
      against = argv[i] + 10;
    else if (std::strcmp(argv[i], "--nogmake") == 0)
      gmake = false;
    else if (std::strcmp(argv[i], "--nobuild") == 0)
      fullbuild = false;
    else if (std::strcmp(argv[i], "--noop") == 0)
      nooponly = true;
    else if (std::strncmp(argv[i], "--peer=", 7) == 0)
      peers.push_back(argv[i] + 7);
    else if (std::strcmp(argv[i], "--parallel") == 0)
      parallel = true;
    else if (std::strcmp(argv[i], "--walk") == 0)
      walking = true;
    else if (std::strcmp(argv[i], "--nopeers") == 0)
      parpeers = false;
    else if (std::strncmp(argv[i], "--jobs=", 7) == 0)
      counts = numbers(argv[i] + 7);
    else if (std::strncmp(argv[i], "--commands=", 11) == 0)
      commands = words(argv[i] + 11);
    else
      sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {1000, 10000};
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/dosmake-build-bench-XXXXXX";
  if (!mkdtemp(root.data())) return 1;
  if (parallel)
    return counts.empty()
               ? 1
               : parallelrows(root, sizes, reps, dosmake, against, counts, commands, parpeers);

  std::printf("ptch on PATH after %d directories\n\n", pathdirs());
  std::printf("| %-18s | %7s | %12s | %12s | %6s | %9s | %12s | %6s |\n", "run", "sources", "floor",
              "dosmake", "ratio", "peak", "GNU make", "ratio");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (int n : sizes) {
    std::string dir = root + "/p" + std::to_string(n);
    if (!generate(dir, n)) return 1;
    if (nooponly) {
      noopalone(dir, n, reps, dosmake, peers);
      continue;
    }
    const std::vector<std::string> gnuargs = {"make", "-r", "-s", "-f", "gnu.mk"};
    best spawn, build, batched, gbuild, pbuild, gpbuild, cbuild;
    for (int r = 0; r < (fullbuild ? reps : 0); ++r) {
      spawn.add(spawnfloor(dir, n));
      clean(dir, n);
      build.add(runin(dir, {dosmake}));
      clean(dir, n);
      batched.add(runin(dir, {dosmake, "-fbatch.mak"}));
      clean(dir, n);
      pbuild.add(runonpath(dir, {dosmake, "-fpath.mak"}));
      clean(dir, n);
      if (n <= COPYBUILDS) {
        cbuild.add(runin(dir, {dosmake, "-fcopy.mak"}));
        clean(dir, n);
      }
      if (gmake) {
        gbuild.add(runin(dir, gnuargs));
        clean(dir, n);
        gpbuild.add(runonpath(dir, {"make", "-r", "-s", "-f", "gnupath.mk"}));
        clean(dir, n);
      }
    }
    if (fullbuild) {
      row("full build", n, spawn, build, gmake ? &gbuild : nullptr);
      std::printf("| %-18s |         | %9.1f us | %9.1f us |        |           |\n",
                  "  per command", spawn.seconds / n * 1e6, build.seconds / n * 1e6);
      row("full build, on PATH", n, spawn, pbuild, gmake ? &gpbuild : nullptr);
      std::printf("| %-18s |         | %9.1f us | %9.1f us |        |           |\n",
                  "  per command", spawn.seconds / n * 1e6, pbuild.seconds / n * 1e6);
      if (n <= COPYBUILDS) {
        row("full build, by copy", n, spawn, cbuild, nullptr);
        std::printf("| %-18s |         | %9.1f us | %9.1f us |        |           |\n",
                    "  per command", spawn.seconds / n * 1e6, cbuild.seconds / n * 1e6);
      }
      row("full build, batched", n, spawn, batched, nullptr);
      std::printf("|   one per source / batched | %7d | %6.1fx faster |\n", n,
                  build.seconds / batched.seconds);
    }

    // Everything built and newer than its source: the no-op runs.
    built(dir, n);
    // Runs this short are noisier: more repetitions.
    const int quick = reps * 5;
    best stats, noop, mnoop, gnoop, onoop, omnoop;
    for (int r = 0; r < quick; ++r) {
      stats.add(statfloor(dir, n));
      alternate(r, dir, dosmake, against, {}, &noop, &onoop);
      alternate(r, dir, dosmake, against, {"-fmacros.mak"}, &mnoop, &omnoop);
      if (gmake) gnoop.add(runin(dir, gnuargs));
    }
    row("no-op", n, stats, noop, gmake ? &gnoop : nullptr);
    row("no-op, macros", n, stats, mnoop, nullptr);

    // The same tree in upper case on disk, named in lower case by the makefile, in a directory of
    // its own: each of its runs beside one of the tree in lower case, the first of the two taking
    // turns.
    const std::string updir = dir + "u";
    if (!generate(updir, n)) return 1;
    built(updir, n);
    recase(updir, n, true);
    best upnoop, oupnoop, lownoop, olownoop;
    for (int r = 0; r < quick; ++r) {
      if (r % 2) alternate(r, updir, dosmake, against, {}, &upnoop, &oupnoop);
      alternate(r, dir, dosmake, against, {}, &lownoop, &olownoop);
      if (!(r % 2)) alternate(r, updir, dosmake, against, {}, &upnoop, &oupnoop);
    }
    row("no-op, upper case", n, stats, upnoop, nullptr);
    std::system(("rm -rf '" + updir + "'").c_str());

    // Nothing built: the -n runs print every command and run none.
    clean(dir, n);
    best dry, mdry, gdry, odry, omdry;
    for (int r = 0; r < quick; ++r) {
      alternate(r, dir, dosmake, against, {"-n"}, &dry, &odry);
      alternate(r, dir, dosmake, against, {"-n", "-fmacros.mak"}, &mdry, &omdry);
      if (gmake) gdry.add(runin(dir, {"make", "-r", "-n", "-f", "gnu.mk"}));
    }
    row("-n", n, stats, dry, gmake ? &gdry : nullptr);
    {
      const best nm = noop.mean(), dm = dry.mean(), gnm = gnoop.mean(), gdm = gdry.mean();
      row("no-op, mean", n, stats, nm, gmake ? &gnm : nullptr);
      row("-n, mean", n, stats, dm, gmake ? &gdm : nullptr);
    }
    row("-n, macros", n, stats, mdry, nullptr);

    // The deep shape: one chain, each object depending on the next, each with its command.
    {
      std::string deep;
      for (int i = 0; i + 1 < n; ++i)
        deep += object(i) + ": " + object(i + 1) + "\n\ttch " + object(i) + "\n";
      deep += object(n - 1) + ": " + source(n - 1) + "\n\ttch " + object(n - 1) + "\n";
      std::ofstream(dir + "/deep.mak") << deep;
    }
    best ddry, dbuild, dnoop, dstats, oddry, odnoop;
    for (int r = 0; r < quick; ++r) {
      dstats.add(statfloor(dir, n, true));
      alternate(r, dir, dosmake, against, {"-n", "-fdeep.mak"}, &ddry, &oddry);
    }
    if (fullbuild && n <= 10000) {
      for (int r = 0; r < reps; ++r) {
        dbuild.add(runin(dir, {dosmake, "-fdeep.mak"}));
        clean(dir, n);
      }
      row("deep, full build", n, spawn, dbuild, nullptr);
    }
    for (int i = 0; i < n; ++i) {
      std::string o = dir + "/" + object(i);
      std::ofstream(o).close();
      settime(o, NEWER);
    }
    for (int r = 0; r < quick; ++r)
      alternate(r, dir, dosmake, against, {"-fdeep.mak"}, &dnoop, &odnoop);
    row("deep, no-op", n, dstats, dnoop, nullptr);
    row("deep, -n", n, dstats, ddry, nullptr);
    std::printf(
        "\n| %-18s | %7s | lower case, ms: min | median | CPU | upper case, ms: min | median | "
        "CPU | upper / lower: median | CPU |\n|---|---|---|---|---|---|---|---|---|---|\n",
        "run", "sources");
    versus("no-op", n, lownoop, upnoop);
    if (!against.empty()) versus("  other's no-op", n, olownoop, oupnoop);
    if (!against.empty()) {
      std::printf(
          "\n| %-18s | %7s | other, ms: min | median | CPU | this, ms: min | median | CPU | "
          "this / other: median | CPU |\n|---|---|---|---|---|---|---|---|---|---|\n",
          "run", "sources");
      versus("no-op", n, onoop, noop);
      versus("-n", n, odry, dry);
      versus("no-op, upper case", n, oupnoop, upnoop);
      versus("no-op, macros", n, omnoop, mnoop);
      versus("-n, macros", n, omdry, mdry);
      versus("deep, no-op", n, odnoop, dnoop);
      versus("deep, -n", n, oddry, ddry);
      std::printf("\n");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  if (nooponly) {
    rmdir(root.c_str());
    return 0;
  }

  // The command interpreter's ren and copy of N files, beside the same renames and copies made
  // by one process with plain system calls.
  std::string doscmd = dosmake.substr(0, dosmake.rfind('/') + 1) + "doscmd";
  for (int n : sizes) {
    if (n > 10000) continue;
    std::string dir = root + "/files" + std::to_string(n);
    mkdir(dir.c_str(), 0755);
    best renfloor, ren, copyfloor, copy;
    for (int r = 0; r < reps; ++r) {
      for (int i = 0; i < n; ++i) std::ofstream(dir + "/f" + std::to_string(i) + ".txt") << "x";
      double start = now();
      for (int i = 0; i < n; ++i) {
        std::string f = dir + "/f" + std::to_string(i);
        if (rename((f + ".txt").c_str(), (f + ".bak").c_str()) != 0) return 1;
      }
      renfloor.add(now() - start);
      start = now();
      for (int i = 0; i < n; ++i) {
        std::string f = dir + "/f" + std::to_string(i);
        char buf[4096];
        int in = open((f + ".bak").c_str(), O_RDONLY);
        int out = open((f + ".txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ssize_t got = read(in, buf, sizeof buf);
        if (in < 0 || out < 0 || got < 0 || write(out, buf, static_cast<size_t>(got)) != got)
          return 1;
        close(in);
        close(out);
      }
      copyfloor.add(now() - start);
      std::system(("rm -f '" + dir + "'/*").c_str());
      for (int i = 0; i < n; ++i) std::ofstream(dir + "/f" + std::to_string(i) + ".txt") << "x";
      ren.add(runin(dir, {doscmd, "/c", "ren", "*.txt", "*.bak"}));
      copy.add(runin(dir, {doscmd, "/c", "copy", "*.bak", "*.txt"}));
      std::system(("rm -f '" + dir + "'/*").c_str());
    }
    row("doscmd ren", n, renfloor, ren, nullptr);
    row("doscmd copy", n, copyfloor, copy, nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  // A few targets beside many unrelated files cost what they cost alone.
  if (fullbuild) {
    constexpr int FEW = 500, OTHERS = 50000;
    std::string dir = root + "/beside";
    if (!generate(dir, FEW, OTHERS)) return 1;
    best spawn, build;
    for (int r = 0; r < reps; ++r) {
      spawn.add(spawnfloor(dir, FEW));
      clean(dir, FEW);
      build.add(runin(dir, {dosmake}));
      clean(dir, FEW);
    }
    row("build, 50,000 more", FEW, spawn, build, nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  rmdir(root.c_str());
  return 0;
}
