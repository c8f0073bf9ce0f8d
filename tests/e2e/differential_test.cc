// The promise of parallel builds, tested byte for byte: makefiles of random graphs are built
// sequentially and with DOSMAKE_JOBS=8, output redirected to files and input from the null
// device, and must give the same standard output, standard error, status and files. The
// commands are the test program, writing its target after a random delay and printing on both
// streams, with failures, "-" prefixes, grouping targets, implicit rules, batching, inline files
// and blocks that change the directory, and keeping going after a failure. DOSMAKE_DIFFCOUNT sets
// how many makefiles each shard builds (a long run); the default keeps the suite quick.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A makefile of a random graph for seed, and the sources it needs.
struct tree {
  std::string makefile;
  std::vector<std::string> sources;
  bool keep = false;  // keeps going after a failure: nothing stops early
};

tree generate(unsigned seed) {
  std::mt19937 rnd(seed);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rnd() % n); };
  tree t;
  bool ext = pick(2) == 0;
  std::ostringstream mk;
  if (ext) mk << "DOSMAKE_EXTENSIONS = 1\n";
  t.keep = pick(4) == 0;
  if (t.keep) mk << "DOSMAKE_KEEPGOING = 1\n";
  unsigned n = 3 + pick(10);
  // Implicit rules: one compiling a source to its object, batched in the extended dialect.
  bool batch = ext && pick(2) == 0;
  if (batch)
    mk << ".c.obj:\n\tmk {$*.obj }\n";
  else
    mk << ".c.obj:\n\tboth " << pick(6) << " 0 $*.obj compile $<\n";
  std::vector<std::string> names;
  for (unsigned i = 0; i < n; ++i) {
    unsigned kind = pick(10);
    names.push_back(kind < 2 ? "x" + std::to_string(i) + ".obj" : "t" + std::to_string(i));
  }
  mk << "all:";
  for (unsigned i = 0; i < n; ++i)
    if (pick(3) == 0 || i == 0) mk << " " << names[i];
  mk << "\n";
  for (unsigned i = 0; i < n; ++i) {
    const std::string& name = names[i];
    if (name[0] == 'x') {
      // Made by the implicit rule from its source.
      t.sources.push_back(name.substr(0, name.size() - 4) + ".c");
      continue;
    }
    mk << name << ":";
    for (unsigned j = i + 1; j < n; ++j)
      if (pick(3) == 0) mk << " " << names[j];
    mk << "\n";
    unsigned shape = pick(12);
    if (shape == 0) continue;  // a grouping target
    unsigned lines = 1 + pick(3);
    for (unsigned k = 0; k < lines; ++k) {
      unsigned what = pick(16);
      std::string file = k + 1 == lines ? name : "-";
      if (what == 0) {
        // Fails, its status passed over or not.
        mk << "\t" << (pick(2) ? "-" : "") << "both " << pick(8) << " " << 1 + pick(3) << " "
           << file << " fails " << name << "\n";
      } else if (what == 1) {
        // A block that must run alone: it goes into a directory and comes back.
        mk << "\tcd sub\n\tcd ..\n";
      } else if (what == 2 && ext) {
        mk << "\tboth " << pick(5) << " 0 " << file << " with &&!\nline of " << name << "\n!\n";
      } else if (what == 3) {
        mk << "\t@both " << pick(5) << " 0 " << file << " quiet " << name << "\n";
      } else {
        mk << "\tboth " << pick(8) << " 0 " << file << " make " << name << " " << k << "\n";
      }
    }
  }
  t.makefile = mk.str();
  return t;
}

// The files under dir, by relative name, with their bytes.
std::map<std::string, std::string> files(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string rel = std::filesystem::relative(e.path(), dir).string();
    all[rel] = e.is_regular_file() ? slurp(e.path().string()) : "<dir>";
  }
  return all;
}

struct outcome {
  std::string out, err;
  int status;
  std::map<std::string, std::string> left;
};

// Builds tree in a fresh directory with the extra environment strings.
outcome build(const tree& t, const std::vector<std::string>& env) {
  sandbox box({tool("both"), tool("mk")});
  box.write("makefile", t.makefile);
  for (const std::string& s : t.sources) box.write(s, "source\n", T1);
  std::filesystem::create_directory(box.dir() + "/sub");
  std::string outpath = box.dir() + ".out", errpath = box.dir() + ".err";
  std::vector<std::string> args = box.command(program("dosmake"));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> store = box.environment(env);
  std::vector<char*> envp;
  for (std::string& e : store) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    int out = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(box.dir().c_str()) != 0) _exit(126);
    alarm(60);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  outcome o{masked(slurp(outpath)), slurp(errpath),
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), files(box.dir())};
  unlink(outpath.c_str());
  unlink(errpath.c_str());
  return o;
}

class Differential : public testing::TestWithParam<int> {};

TEST_P(Differential, ParallelBuildsGiveTheSequentialBytes) {
  const char* given = std::getenv("DOSMAKE_DIFFCOUNT");
  int count = given ? std::atoi(given) : 25;
  for (int i = 0; i < count; ++i) {
    unsigned seed = static_cast<unsigned>(GetParam() * 1000003 + i);
    tree t = generate(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + t.makefile);
    outcome seq = build(t, {});
    outcome par = build(t, {"DOSMAKE_JOBS=8"});
    if (seq.status == 0 || t.keep) {
      EXPECT_EQ(par.out, seq.out);
      EXPECT_EQ(par.err, seq.err);
      EXPECT_EQ(par.left, seq.left);
    } else {
      // After a failure, the blocks that ran beside it follow it whole: up to it, the
      // sequential output.
      EXPECT_EQ(par.out.substr(0, seq.out.size()), seq.out);
      EXPECT_EQ(par.err.substr(0, seq.err.size()), seq.err);
    }
    EXPECT_EQ(par.status, seq.status);
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, Differential, testing::Range(0, 8));

}  // namespace
}  // namespace e2e
