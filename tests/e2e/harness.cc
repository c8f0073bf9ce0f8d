// End-to-end test harness: temporary directories, fixture files and program runs.
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace e2e {

// Runs a program in a fresh temporary directory with a chosen environment and input, then compares
// output, exit status and leftover files with a row's expectations. check builds the sandbox,
// writes the fixtures with fixed times and hands over to runprog, which forks, captures and masks
// the output. Two environment variables, read through bindir and emulator, decide which programs
// run and whether they run directly or under an emulator; the helpers for paths, names and
// statuses adapt to that. This constant goes before the expected text of dosmake rows alone.
const char* const SIGNON = "dosmake Version 1.0\r\n";

std::string bindir() {
  const char* env = std::getenv("DOSMAKE_BIN");
  // An empty variable counts as unset, and the directory fixed at build time is used.
  return env && *env ? env : DOSMAKE_BIN_DIR;
}

// An empty result means that programs are started directly; the other helpers test for just that.
std::string emulator() {
  const char* env = std::getenv("DOSMAKE_EMULATOR");
  return env ? env : "";
}

std::string program(const std::string& name) {
  return bindir() + "/" + name + (emulator().empty() ? "" : ".exe");
}

// Takes an absolute path. Wine shows the host's root as drive Z:, so /tmp/x becomes Z:\tmp\x.
std::string hostform(const std::string& path) {
  if (emulator().empty()) return path;
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

int breakstatus() {
  // 128 + 2 is the form in which runprog reports a run ended by signal 2.
  return emulator().empty() ? 128 + 2 : 0x3A;
}

// Expects bare line feeds; a CR already in the text is kept and a second one added.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The number differs between runs, so both sides carry N instead: runprog masks what it captured,
// and memline() is written in the masked form.
std::string masked(const std::string& out) {
  static const std::regex mem("Available memory -?[0-9]+ bytes");
  return std::regex_replace(out, mem, "Available memory N bytes");
}

std::string memline() {
  return "\r\nAvailable memory N bytes\r\n\r\n";
}

static void removetree(const std::string& path) {
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      // Following these two would recurse without end or climb out of the tree.
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      std::string sub = path + "/" + e->d_name;
      struct stat st;
      // lstat and not stat: a symbolic link to a directory is unlinked itself and its target left
      // alone.
      if (lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        removetree(sub);
      else
        unlink(sub.c_str());
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

sandbox::sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/dosmake-e2e-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable copy that ends in a zero.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) ADD_FAILURE() << "mkdtemp failed";
  dir_ = buf.data();
}

sandbox::sandbox(const std::vector<file>& files) : sandbox() {
  for (const file& f : files) write(f);
}

// Whether a name has the form of an inline file, dmNNNNNN.tmp in any case.
static bool tempname(const std::string& n) {
  // OR with 0x20 folds an ASCII capital to its small letter: 'D' is 0x44 and gives 0x64, 'd'. The
  // length is tested first, which makes the fixed indexes below valid.
  if (n.size() != 12 || (n[0] | 0x20) != 'd' || (n[1] | 0x20) != 'm') return false;
  for (size_t i = 2; i < 8; ++i)
    if (n[i] < '0' || n[i] > '9') return false;
  return (n[8] == '.' && (n[9] | 0x20) == 't' && (n[10] | 0x20) == 'm' && (n[11] | 0x20) == 'p');
}

// The inline files under path that are not fixtures, with their paths from the directory.
static void lefttemps(const std::string& path, const std::string& rel,
                      const std::vector<std::string>& fixtures, std::vector<std::string>* out) {
  DIR* d = opendir(path.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string sub = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    // sub carries the path from the sandbox, such as out/dm000001.tmp, because write() records
    // fixtures in that form.
    if (lstat((path + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      lefttemps(path + "/" + n, sub, fixtures, out);
    else if (tempname(n) && std::find(fixtures.begin(), fixtures.end(), sub) == fixtures.end())
      out->push_back(sub);
  }
  closedir(d);
}

// The search has to come before the removal. An inline file that a run didn't delete fails the
// test, unless the test wrote it as a fixture.
sandbox::~sandbox() {
  std::vector<std::string> left;
  lefttemps(dir_, "", fixtures_, &left);
  for (const std::string& n : left) ADD_FAILURE() << "inline file left behind: " << n;
  removetree(dir_);
}

// A file that can't be opened gives an empty string.
static std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The content field holds the verb here; write() turns it into the program's bytes.
file tool(const std::string& name, const std::string& verb) {
  return {name, verb, T0, true, true};
}

// The sixth field makes toolbytes take dminterp instead of dmtool.
file markedtool(const std::string& name, const std::string& verb) {
  return {name, verb, T0, true, true, true};
}

std::string exe(const std::string& name) {
  return name + (emulator().empty() ? "" : ".exe");
}

// The bytes of the test program, doing what verb says when it is given: written after the
// marker that the program reads its verb from.
static std::string toolbytes(const std::string& verb, bool marked) {
  static const std::string bytes = slurp(program("dmtool"));
  static std::string markedbytes;  // read when first asked for: built for a POSIX host only
  if (marked && markedbytes.empty()) markedbytes = slurp(program("dminterp"));
  static const std::string marker = "DMTOOL-VERB:";
  std::string out = marked ? markedbytes : bytes;
  if (verb.empty()) return out;
  size_t at = out.find(marker);
  // Marker and verb share 96 bytes. The marker takes 12, so a verb may have up to 83 characters,
  // which leaves one byte for the closing zero.
  if (at == std::string::npos || verb.size() >= 96 - marker.size()) {
    ADD_FAILURE() << "the test program has no room for the verb " << verb;
    return out;
  }
  // As many bytes go in as are taken out, so nothing after them in the executable moves.
  out.replace(at + marker.size(), verb.size() + 1, verb + std::string(1, '\0'));
  return out;
}

void sandbox::write(const file& f) {
  if (f.tool) {
    // Comes back in as a plain executable file, so the fixture is recorded under its name with the
    // host's extension.
    write(file{exe(f.name), toolbytes(f.content, f.marked), f.mtime, true});
    return;
  }
  fixtures_.push_back(f.name);
  std::string path = dir_ + "/" + f.name;
  // Create the parent directories the name asks for.
  for (size_t i = dir_.size() + 1; (i = path.find('/', i)) != std::string::npos; ++i)
    mkdir(path.substr(0, i).c_str(), 0755);
  // The temporary stream is closed at the end of this statement, before the mode and time are set.
  std::ofstream(path, std::ios::binary) << f.content;
  if (f.executable) chmod(path.c_str(), 0755);
  // Has to come last, since writing the content sets the time to now. A time of 0 stands for T0.
  settime(f.name, f.mtime ? f.mtime : T0);
}

void sandbox::write(const std::string& name, const std::string& content, std::time_t mtime) {
  write(file{name, content, mtime, false});
}

void sandbox::settime(const std::string& name, std::time_t mtime) {
  struct timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = mtime;
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  utimensat(AT_FDCWD, (dir_ + "/" + name).c_str(), ts, 0);
}

std::time_t sandbox::mtime(const std::string& name) const {
  struct stat st;
  if (stat((dir_ + "/" + name).c_str(), &st) != 0) return 0;
  return st.st_mtime;
}

// lstat makes a link whose target is gone count as existing.
bool sandbox::exists(const std::string& name) const {
  struct stat st;
  return lstat((dir_ + "/" + name).c_str(), &st) == 0;
}

std::string sandbox::read(const std::string& name) const {
  std::ifstream in(dir_ + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

result sandbox::run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::string& input) const {
  return runprog(program("dosmake"), args, env, input);
}

// Under an emulator, that is the program started and prog its first argument. execve doesn't
// search PATH, so the first word has to be a path.
std::vector<std::string> sandbox::command(const std::string& prog,
                                          const std::vector<std::string>& args) const {
  std::vector<std::string> argv;
  if (!emulator().empty()) argv.push_back(emulator());
  argv.push_back(prog);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Starts from nothing, so a variable of the host can't change a result unless it is passed on
// here.
std::vector<std::string> sandbox::environment(const std::vector<std::string>& env) const {
  std::vector<std::string> envs;
  bool ownpath = false;
  for (const std::string& e : env) ownpath |= e.compare(0, 5, "PATH=") == 0;
  const char* path = std::getenv("PATH");
  if (!ownpath) envs.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
  bool comspec = false;
  for (const std::string& e : env) {
    envs.push_back(e);
    comspec |= e.compare(0, 8, "COMSPEC=") == 0;
  }
  // Under an emulator the programs are Windows programs: the interpreter is doscmd.exe unless the
  // row names another (the host's would be its own), and the emulator gets what it needs.
  std::string emu = emulator();
  if (!emu.empty()) {
    if (!comspec) envs.push_back("COMSPEC=" + hostform(program("doscmd")));
    // An interpreter of the row's own is named as its helper is on a POSIX host, without an
    // extension: the test program that stands in for it is there under that name too.
    for (const std::string& e : env)
      if (e.compare(0, 8, "COMSPEC=") == 0) {
        // The name after the eight characters of COMSPEC=. The copy below is made only while no
        // file has the bare name.
        std::string name = e.substr(8);
        if (!name.empty() && !exists(name) && exists(name + ".exe"))
          std::ofstream(dir_ + "/" + name, std::ios::binary) << read(name + ".exe");
      }
    // Wine gives a program the PATH of WINEPATH.
    for (const std::string& e : env)
      if (e.compare(0, 5, "PATH=") == 0) envs.push_back("WINEPATH=" + e.substr(5));
    // Wine finds its prefix through these, and the new environment would lack them otherwise.
    for (const char* keep : {"WINEPREFIX", "HOME"})
      if (const char* v = std::getenv(keep)) envs.push_back(std::string(keep) + "=" + v);
  }
  return envs;
}

result sandbox::runprog(const std::string& prog, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, const std::string& input) const {
  // Both files lie beside the sandbox directory, not in it, so a listing made by a test doesn't
  // show them.
  std::string errpath = dir_ + ".stderr";
  std::string inpath = dir_ + ".stdin";
  std::ofstream(inpath, std::ios::binary) << input;

  // envp and argv point into envs and argstore, which must stay unchanged until execve.
  std::vector<std::string> envs = environment(env);
  std::vector<char*> envp;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argstore = command(prog, args);
  std::vector<char*> argv;
  for (std::string& a : argstore) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return {"", -1};
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(inpath.c_str(), O_RDONLY);
    int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err, 2);
    // Only the standard three stay: a process the run leaves behind holds no other end of the
    // pipe, which would keep its end of file from coming (the emulator passes every descriptor
    // on to the programs it starts).
    for (int fd : {in, err, out[0], out[1]})
      if (fd > 2) close(fd);
    // _exit leaves the buffers copied from the test process unflushed; 126 and 127 tell a failed
    // chdir from a failed start.
    if (chdir(dir_.c_str()) != 0) _exit(126);
    // The alarm survives execve. On Linux SIGALRM is 14, so a hung run reports 128 + 14 = 142.
    alarm(120);  // a hung run fails its test instead of the whole suite
    execve(argstore[0].c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held this end open, the read below would never see end of file.
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, n);
  close(out[0]);
  int status = 0;
  // Waiting comes after reading: a child with more output than the pipe holds would block, and the
  // wait with it.
  waitpid(pid, &status, 0);
  std::ifstream errin(errpath, std::ios::binary);
  std::stringstream errtext;
  errtext << errin.rdbuf();
  EXPECT_EQ(errtext.str(), "") << "a program wrote to stderr";
  unlink(errpath.c_str());
  unlink(inpath.c_str());
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {masked(text), code};
}

// Uses the host's shell even under an emulator. Standard output comes back; the exit status is
// dropped.
std::string sandbox::shell(const std::string& command) const {
  std::string full = "cd '" + dir_ + "' && " + command;
  std::string text;
  if (FILE* p = popen(full.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  return text;
}

std::string dosdir(const sandbox& box) {
  char buf[PATH_MAX];
  // Links in the temporary path are resolved, as a program that asks for its current directory
  // gets the real one.
  std::string dir = realpath(box.dir().c_str(), buf) ? buf : box.dir();
  if (!emulator().empty()) return hostform(dir);
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

std::string packed(std::time_t t, const char* sep) {
  struct tm tm;
  tzset();
  localtime_r(&t, &tm);
  // Takes summer time back out. timezone is the standard offset in seconds west, filled in by
  // tzset: at UTC+1 it is -3600, so 12:00 UTC gives 13:00, not 14:00.
  if (tm.tm_isdst > 0) {
    std::time_t standard = t - timezone;
    gmtime_r(&standard, &tm);
  }
  // DOS form: years from 1980, seconds in twos. Day 4 of month 3, ten years after 1980, at
  // 12:34:56 gives 5220 and 25692, printed as 1464:645c with a colon and as 1464645c with an empty
  // separator.
  unsigned date = ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
  unsigned time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
  char buf[32];
  if (*sep)
    std::snprintf(buf, sizeof buf, "%x%s%x", date, sep, time);
  else
    std::snprintf(buf, sizeof buf, "%x", (date << 16) | time);
  return buf;
}

std::string maskfree(const std::string& out) {
  static const std::regex free(" +[0-9,]+ bytes free");
  return std::regex_replace(out, free, " N bytes free");
}

// The search goes on after the inserted text, so a replacement that contains from isn't replaced
// again. from must not be empty.
static std::string replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

// The lines of a program's output, without their line ends.
static std::vector<std::string> lines(const std::string& text) {
  // A last line without a line feed is kept, and a final line feed adds no empty line.
  std::vector<std::string> out;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
  }
  return out;
}

// Files are written in the order base, makefile, row, and setup runs last, so a later step can
// overwrite an earlier one.
void check(const row& r, const std::vector<file>& base) {
  std::string name = r.what;
  if (name.empty()) name = r.makefile.value_or("");
  for (const std::string& a : r.args) name += (name.empty() ? "" : " ") + a;
  SCOPED_TRACE(name);
  // A row of the other host is named, on one line, instead of run.
  bool windows = !emulator().empty();
  // Holds the reason for leaving the row out on this kind of host; when empty, the row runs.
  const std::string& other = windows ? r.posix : r.windows;
  if (!other.empty()) {
    std::string shown = replaced(replaced(name, "\n", "\\n"), "\t", "\\t");
    std::printf("[ %s ] %s: not run here: %s\n", windows ? "POSIX   " : "WINDOWS ", shown.c_str(),
                other.c_str());
    return;
  }
  sandbox box(base);
  if (r.makefile) box.write("makefile", *r.makefile);
  for (const file& f : r.files) box.write(f);
  if (!r.setup.empty()) box.shell(r.setup);
  std::vector<std::string> env = r.env;
  for (std::string& e : env) e = replaced(e, "{doscmd}", hostform(program("doscmd")));
  result got = box.runprog(program(r.prog), r.args, env, r.input);
  std::string want = replaced(replaced(r.out, "{dir}", dosdir(box)), "{exe}", exe(""));
  // The expected listing comes from a helper run with the same env. It is written after the main
  // run, which therefore can't see it in the directory.
  if (want.find("{env}") != std::string::npos) {
    box.write(tool("dmenv", "env"));
    std::string listing;
    for (std::string line : lines(box.runprog(box.dir() + "/" + exe("dmenv"), {}, env).out)) {
      // Capitalises the name and leaves the value. The search for = starts at 1, so a leading =
      // counts as part of the name.
      for (size_t i = 0; i < line.find('=', 1) && i < line.size(); ++i)
        if (line[i] >= 'a' && line[i] <= 'z') line[i] = static_cast<char>(line[i] - 'a' + 'A');
      listing += line + "\r\n";
    }
    want = replaced(want, "{env}", listing);
  }
  if (r.prog == "dosmake") want = SIGNON + want;
  EXPECT_EQ(maskfree(got.out), want);
  EXPECT_EQ(got.status, r.status);
  for (const std::string& f : r.present) EXPECT_TRUE(box.exists(f)) << f;
  for (const std::string& f : r.absent) EXPECT_FALSE(box.exists(f)) << f;
  // A missing file reads as "?", so it can't pass for one expected to be empty.
  for (const file& f : r.after)
    EXPECT_EQ(box.exists(f.name) ? box.read(f.name) : "?", f.content) << f.name;
  for (const std::string& d : r.empty) EXPECT_EQ(box.shell("ls -A " + d), "") << d;
  if (r.unchanged) {
    for (const file& f : r.files) EXPECT_EQ(box.read(f.name), f.content) << f.name;
  }
}

void check(const std::vector<row>& rows, const std::vector<file>& base) {
  for (const row& r : rows) check(r, base);
}

void awaitlines(const std::string& fifo, int count) {
  // Without blocking, the open succeeds before a writer exists.
  int in = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // Opens at once because a reader exists, and keeps read from reporting end of file when another
  // writer closes between lines.
  int keep = open(fifo.c_str(), O_WRONLY);
  // Clears O_NONBLOCK, so read now waits for data.
  fcntl(in, F_SETFL, 0);
  char c;
  while (count > 0 && read(in, &c, 1) > 0)
    if (c == '\n') --count;
  close(keep);
  close(in);
}

}  // namespace e2e
