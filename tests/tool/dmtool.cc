// The helper program of the end-to-end tests, built for every host: it does what its own file
// name (without directory and extension) says, so that one program serves as every helper a
// test starts from a makefile. A copy may instead carry its verb, with leading arguments, in
// the bytes after the marker VERBMARK (the tests write it there when they install the copy
// under a name of its own). What each verb does, with the arguments the program received:
//   say ARGS     prints ARGS joined by blanks and a line feed
//   ret N        ends with exit code N (0x... in hexadecimal)
//   mk FILES     prints "mk FILES", then writes "made" and a line feed into each file
//   show ARGS    prints "show ARGS", appends to "seen" what the inline files (dm*.tmp, with or
//                without a leading @) among ARGS hold, then copies standard input to standard
//                output
//   upper        copies standard input to standard output in capitals
//   spoil FILE   writes "half" into FILE and fails with code 1
//   where        prints "in sub"
//   fakecc ARGS  prints "fakecc ARGS"
//   shell ARGS   prints "shell: ARGS"; ends with the code after "ret" when the second one is it
//   comp ARGS    appends ARGS to runs.log, writes "obj" into NAME.obj for each NAME.c (in obj
//                after -obj) and ends with the code in FAIL (0 without it)
//   far ARGS, near ARGS   print "far ARGS" and "near ARGS"
//   args ARGS    prints each argument in brackets on a line of its own
//   quiet FILE   writes "made" and a line feed into FILE
//   fail ARGS    prints "fail ARGS", appends the inline files among ARGS to "seen", fails with 2
//   intr         ends itself as a Ctrl-C would
//   intrmake [SIG] ARGS   appends the inline files among ARGS to "seen", signals its parent
//                (the make) with SIGINT, as a Ctrl-C at the keyboard reaches it too, then ends
//                itself by SIG (a signal name or number; SIGINT when the first argument is none)
//   half FILE    writes "half" into FILE, then as intrmake
//   halfway ARGS writes "half" into NAME.obj for the last NAME.c among ARGS, then as intrmake
//   die SIG      ends itself by the signal SIG
//   stop SIG ARGS  ignores SIGTERM and SIGHUP, sends SIG to its parent, then appends the inline
//                files among ARGS to "seen" and prints "stopped"
//   peek         prints the value of DOSMAKE_CHANNEL, "none" without it
//   peekfds      as peek, then "socket" or "no socket": whether a descriptor it holds is a
//                socket (on Windows: whether a handle beyond the standard three is a pipe)
//   rmself       removes its own file "rmself" from the current directory, then that directory
//                (by its name GONE, from its parent)
//   shim ARGS    runs the program DOSCMD names with ARGS and ends with its code
//   tell DIR     writes the absolute path of DIR and a NUL into the descriptor that
//                DOSMAKE_CHANNEL names, when the environment has it, as the interpreter reports
//                its directory at its end (a POSIX host only)
//   run CMDS     runs the file commands CMDS, joined by "&&", until one fails: "rm FILES",
//                "mv OLD NEW", "mkdir DIR", "touch [-d @SECONDS] FILES"
//   env          prints each string of its environment, in the order received, on a line
//   swapout FILE puts a symbolic link to FILE in place of the file its standard output writes,
//                by that file's name (POSIX only), then copies standard input to standard output
//   job MS CODE FILE TEXT  waits MS milliseconds, prints TEXT on standard output, writes "made"
//                and a line feed into FILE (none for "-") and ends with code CODE
//   both MS CODE FILE TEXT  as job, and prints TEXT and "!" on standard error too
//   await FILE   waits until FILE exists (ending with code 1 when it has not after ten seconds)
//   waitfor FIFO TEXT  prints TEXT, then waits for a line from the named pipe FIFO (POSIX)
//   fds          prints the numbers of the descriptors it holds open, one to a line (on
//                Windows: the kind of each standard handle, "null", "console", "pipe" or
//                "file", then "other KIND" for each such handle beyond them, directories
//                left out)
//   span LOG MS [FILE]  appends "+ T" to LOG, waits MS milliseconds, writes "made" and a line
//                feed into FILE when given, and appends "- T" (T: the nanoseconds of the
//                system's monotonic clock, each line one write at the end of LOG), so that the
//                programs running at once can be counted from LOG (POSIX)
//   linger       leaves a process running for ten seconds that holds its standard output and
//                error, prints "lingering" and ends
//   dmtool VERB ARGS  does what VERB says.
// For the unit tests of the host's launch and of the command runner:
//   count ARGS   prints the number of arguments, a colon and ARGS joined by blanks
//   argv ARGS    writes into the file out its own name as it received it, each argument in
//                brackets and the value of FOO, one to a line
//   cmdline      writes into the file out the command line as the host handed it over (on
//                Windows the program's runtime splits it; elsewhere the arguments joined)
//   sig STEPS    takes each step in turn: write=FILE writes "half" and a line feed into FILE,
//                remove=FILE removes it; on a POSIX host parent=SIG and self=SIG send the signal
//                (INT, QUIT, TERM, HUP, KILL) to the parent or to itself, trap=N makes SIGTERM
//                end it with code N, wait waits for a signal (ten seconds at most). A plain
//                number (0x... in hexadecimal) is the code it then ends with, 9 without one
// The signals exist on a POSIX host only: on Windows a verb that ends by one ends instead with
// the Ctrl-C code 0xC000013A after SIGINT or SIGQUIT, and fails with a message otherwise.
// Lines end in a bare line feed on every host: output is written in binary mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The marker and the room after it for a verb written into a copy. Volatile: the bytes are
// changed in the file, where the compiler cannot see it.
#define VERBMARK "DMTOOL-VERB:"
volatile char given[96] = VERBMARK;

// The arguments from the first on, joined by blanks.
std::string joined(int argc, char** argv, int first) {
  std::string s;
  for (int i = first; i < argc; ++i) s += (i > first ? " " : "") + std::string(argv[i]);
  return s;
}

bool writefile(const std::string& name, const char* text, const char* mode = "wb") {
  FILE* f = std::fopen(name.c_str(), mode);
  if (!f) return false;
  std::fputs(text, f);
  return std::fclose(f) == 0;
}

void copyin(bool capitals) {
  int c;
  while ((c = std::getchar()) != EOF) std::putchar(capitals && c >= 'a' && c <= 'z' ? c - 32 : c);
}

bool endswith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Appends to "seen" what each inline file among the arguments holds.
void record(int argc, char** argv, int first) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i][0] == '@' ? argv[i] + 1 : argv[i];
    if (a.compare(0, 2, "dm") != 0 || !endswith(a, ".tmp")) continue;
    FILE* in = std::fopen(a.c_str(), "rb");
    if (!in) continue;
    FILE* out = std::fopen("seen", "ab");
    int c;
    while (out && (c = std::getc(in)) != EOF) std::putc(c, out);
    if (out) std::fclose(out);
    std::fclose(in);
  }
}

// The number of a signal by its name (without SIG) or number; 0 for none.
int signalof(const char* word) {
#ifdef _WIN32
  static const char* const names[][2] = {{"INT", "2"}, {"QUIT", "3"}};
  for (const auto& n : names)
    if (std::strcmp(word, n[0]) == 0 || std::strcmp(word, n[1]) == 0) return std::atoi(n[1]);
  return 0;
#else
  static const struct {
    const char* name;
    int number;
  } names[] = {{"INT", SIGINT},   {"QUIT", SIGQUIT}, {"TERM", SIGTERM}, {"HUP", SIGHUP},
               {"KILL", SIGKILL}, {"ABRT", SIGABRT}, {"SEGV", SIGSEGV}, {"USR1", SIGUSR1}};
  for (const auto& n : names)
    if (std::strcmp(word, n.name) == 0) return n.number;
  char* end;
  long n = std::strtol(word, &end, 10);
  return *word && !*end && n > 0 && n < 65 ? static_cast<int>(n) : 0;
#endif
}

// Ends the program by the signal, as "kill -SIG $$" would; what follows runs only when the
// signal is ignored.
int endby(int sig) {
  std::fflush(stdout);
#ifdef _WIN32
  if (sig == 2 || sig == 3) ExitProcess(0xC000013A);
  std::fprintf(stderr, "dmtool: signal %d needs a POSIX host\n", sig);
  return 127;
#else
  kill(getpid(), sig);
  return 0;
#endif
}

// A Ctrl-C at the keyboard: the make is signalled too, then the program ends by sig.
int ctrlc(int sig) {
#ifndef _WIN32
  kill(getppid(), SIGINT);
#endif
  return endby(sig);
}

#ifdef _WIN32
// Whether a handle beyond the standard three is a pipe.
bool heldpipe() {
  HANDLE std3[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                   GetStdHandle(STD_ERROR_HANDLE)};
  for (uintptr_t v = 4; v < 0x2000; v += 4) {
    HANDLE h = reinterpret_cast<HANDLE>(v);
    if (h == std3[0] || h == std3[1] || h == std3[2]) continue;
    DWORD flags;
    if (GetHandleInformation(h, &flags) && GetFileType(h) == FILE_TYPE_PIPE) return true;
  }
  return false;
}

// The kind of a handle: "null" (a device that is no console), "console", "pipe", "file".
const char* kindof(HANDLE h) {
  DWORD mode;
  switch (GetFileType(h)) {
    case FILE_TYPE_CHAR:
      return GetConsoleMode(h, &mode) ? "console" : "null";
    case FILE_TYPE_PIPE:
      return "pipe";
    case FILE_TYPE_DISK:
      return "file";
  }
  return nullptr;
}

// Prints the kind of each standard handle, one to a line, then "other KIND" for each pipe, file
// or device handle beyond them.
void handles() {
  HANDLE std3[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                   GetStdHandle(STD_ERROR_HANDLE)};
  for (HANDLE h : std3) std::printf("%s\n", kindof(h) ? kindof(h) : "none");
  for (uintptr_t v = 4; v < 0x2000; v += 4) {
    HANDLE h = reinterpret_cast<HANDLE>(v);
    if (h == std3[0] || h == std3[1] || h == std3[2]) continue;
    DWORD flags;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetHandleInformation(h, &flags) || !kindof(h)) continue;
    // The process's own handle of its current directory is no handle it was given.
    if (GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      continue;
    std::printf("other %s\n", kindof(h));
  }
}

// Starts a copy of itself that holds its standard output and error for ten seconds.
bool leave() {
  char self[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) return false;
  std::string line = "\"" + std::string(self) + "\" --left";
  STARTUPINFOA si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError})
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}
#else
// Whether a descriptor it holds is a socket.
bool heldsocket() {
  bool found = false;
  if (DIR* d = opendir("/proc/self/fd")) {
    int own = dirfd(d);
    while (dirent* e = readdir(d)) {
      int fd = std::atoi(e->d_name);
      struct stat st;
      if (fd != own && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) found = true;
    }
    closedir(d);
  }
  return found;
}
#endif

// Runs the program DOSCMD names with the arguments; its exit code.
int shim(int argc, char** argv) {
  const char* prog = std::getenv("DOSCMD");
  if (!prog) return 127;
  std::fflush(stdout);
#ifdef _WIN32
  // The tail goes on as this program received it: the command line after its own name.
  const char* line = GetCommandLineA();
  bool quoted = false;
  for (; *line && (quoted || (*line != ' ' && *line != '\t')); ++line)
    if (*line == '"') quoted = !quoted;
  std::string cmd = "\"" + std::string(prog) + "\"" + line;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(prog, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return 127;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 127;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
#else
  // A child, not an exec: the program's parent is this one, not the make.
  std::vector<char*> args = {const_cast<char*>(prog)};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execv(prog, args.data());
    _exit(127);
  }
  int status;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return 127;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
}

// Sets the modification time of a file or directory.
bool settime(const std::string& name, std::time_t t) {
#ifdef _WIN32
  HANDLE h = CreateFileA(name.c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  unsigned long long ticks = (static_cast<unsigned long long>(t) + 11644473600ull) * 10000000ull;
  FILETIME ft = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  bool ok = SetFileTime(h, nullptr, &ft, &ft);
  CloseHandle(h);
  return ok;
#else
  struct timespec ts[2] = {{t, 0}, {t, 0}};
  return utimensat(AT_FDCWD, name.c_str(), ts, 0) == 0;
#endif
}

bool makedir(const std::string& name) {
#ifdef _WIN32
  return _mkdir(name.c_str()) == 0;
#else
  return mkdir(name.c_str(), 0755) == 0;
#endif
}

// One file command of run: its words; whether it succeeded.
bool filecmd(const std::vector<std::string>& w) {
  if (w.empty()) return false;
  if (w[0] == "rm") {
    for (size_t i = 1; i < w.size(); ++i)
      if (std::remove(w[i].c_str()) != 0) return false;
    return w.size() > 1;
  }
  if (w[0] == "mv" && w.size() == 3) return std::rename(w[1].c_str(), w[2].c_str()) == 0;
  if (w[0] == "mkdir" && w.size() == 2) return makedir(w[1]);
  if (w[0] == "touch") {
    size_t i = 1;
    std::time_t t = std::time(nullptr);
    if (w.size() > 3 && w[1] == "-d" && w[2][0] == '@') {
      t = static_cast<std::time_t>(std::strtoll(w[2].c_str() + 1, nullptr, 10));
      i = 3;
    }
    for (; i < w.size(); ++i) {
      struct stat st;
      if (stat(w[i].c_str(), &st) != 0 && !writefile(w[i], "")) return false;
      if (!settime(w[i], t)) return false;
    }
    return true;
  }
  std::fprintf(stderr, "dmtool: run: no such command: %s\n", w[0].c_str());
  return false;
}

// The verb of a program file name: its last component without an extension, in lower case.
std::string verbof(const char* path) {
  std::string s = path;
  size_t cut = s.find_last_of("/\\");
  if (cut != std::string::npos) s = s.substr(cut + 1);
  size_t dot = s.find_last_of('.');
  if (dot != std::string::npos && dot > 0) s = s.substr(0, dot);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// --- the unit tests' verbs

#ifndef _WIN32
int signumber(const std::string& name) {
  const struct {
    const char* name;
    int sig;
  } sigs[] = {{"INT", SIGINT}, {"QUIT", SIGQUIT}, {"TERM", SIGTERM},
              {"HUP", SIGHUP}, {"KILL", SIGKILL}, {"PIPE", SIGPIPE}};
  for (const auto& s : sigs)
    if (name == s.name) return s.sig;
  return 0;
}

int trapcode;

void ontrap(int) {
  _exit(trapcode);
}

// A step that signals; false when the step is none of those.
bool signalstep(const std::string& key, const std::string& value) {
  if (key == "parent") {
    kill(getppid(), signumber(value));
  } else if (key == "self") {
    kill(getpid(), signumber(value));
  } else if (key == "trap") {
    trapcode = std::atoi(value.c_str());
    signal(SIGTERM, ontrap);
  } else if (key == "wait") {
    alarm(10);  // a signal that never comes ends the program by SIGALRM, not the wait
    pause();
  } else {
    return false;
  }
  return true;
}
#endif

int steps(int argc, char** argv) {
  int code = 9;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    size_t eq = a.find('=');
    std::string key = a.substr(0, eq), value = eq == std::string::npos ? "" : a.substr(eq + 1);
    if (key == "write") {
      writefile(value, "half\n");
    } else if (key == "remove") {
      std::remove(value.c_str());
#ifndef _WIN32
    } else if (signalstep(key, value)) {
#endif
    } else {
      code = static_cast<int>(std::strtoul(a.c_str(), nullptr, 0));
    }
  }
  return code;
}

// Does a verb of the unit tests, its exit code in *status; false when the verb is none of theirs.
bool unitverb(const std::string& verb, int argc, char** argv, int* status) {
  *status = 0;
  if (verb == "count") {
    std::printf("%d:%s\n", argc - 1, joined(argc, argv, 1).c_str());
  } else if (verb == "argv") {
    std::string text = std::string(argv[0]) + "\n";
    for (int i = 1; i < argc; ++i) text += "[" + std::string(argv[i]) + "]\n";
    const char* foo = std::getenv("FOO");
    text += std::string(foo ? foo : "") + "\n";
    if (!writefile("out", text.c_str())) *status = 1;
  } else if (verb == "cmdline") {
#ifdef _WIN32
    std::string text = GetCommandLineA();
#else
    std::string text = joined(argc, argv, 0);
#endif
    if (!writefile("out", text.c_str())) *status = 1;
  } else if (verb == "sig") {
    *status = steps(argc, argv);
  } else {
    return false;
  }
  return true;
}

// --- the end-to-end tests' verbs

int run(const std::string& verb, int argc, char** argv) {
  if (int status; unitverb(verb, argc, argv, &status)) return status;
  if (verb == "say") {
    std::printf("%s\n", joined(argc, argv, 1).c_str());
  } else if (verb == "ret") {
    return argc > 1 ? static_cast<int>(std::strtoul(argv[1], nullptr, 0)) : 0;
  } else if (verb == "mk") {
    std::printf("mk %s\n", joined(argc, argv, 1).c_str());
    for (int i = 1; i < argc; ++i) writefile(argv[i], "made\n");
  } else if (verb == "show") {
    std::printf("show %s\n", joined(argc, argv, 1).c_str());
    std::fflush(stdout);
    record(argc, argv, 1);
    copyin(false);
  } else if (verb == "upper") {
    copyin(true);
  } else if (verb == "spoil") {
    if (argc > 1) writefile(argv[1], "half\n");
    return 1;
  } else if (verb == "where") {
    std::printf("in sub\n");
  } else if (verb == "fakecc" || verb == "far" || verb == "near") {
    std::printf("%s %s\n", verb.c_str(), joined(argc, argv, 1).c_str());
  } else if (verb == "shell") {
    std::printf("shell: %s\n", joined(argc, argv, 1).c_str());
    if (argc > 3 && std::strcmp(argv[2], "ret") == 0) return std::atoi(argv[3]);
  } else if (verb == "comp") {
    writefile("runs.log", (joined(argc, argv, 1) + "\n").c_str(), "ab");
    std::string dir = argc > 1 && std::strcmp(argv[1], "-obj") == 0 ? "obj/" : "";
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      if (a.size() > 2 && a.compare(a.size() - 2, 2, ".c") == 0)
        writefile(dir + a.substr(0, a.size() - 2) + ".obj", "obj\n");
    }
    const char* fail = std::getenv("FAIL");
    return fail ? std::atoi(fail) : 0;
  } else if (verb == "args") {
    for (int i = 1; i < argc; ++i) std::printf("[%s]\n", argv[i]);
  } else if (verb == "quiet") {
    if (argc > 1) writefile(argv[1], "made\n");
  } else if (verb == "fail") {
    std::printf("fail %s\n", joined(argc, argv, 1).c_str());
    record(argc, argv, 1);
    return 2;
  } else if (verb == "intr") {
    return endby(signalof("INT"));
  } else if (verb == "intrmake") {
    record(argc, argv, 1);
    int sig = argc > 1 ? signalof(argv[1]) : 0;
    return ctrlc(sig ? sig : signalof("INT"));
  } else if (verb == "half") {
    if (argc > 1) writefile(argv[1], "half\n");
    return ctrlc(signalof("INT"));
  } else if (verb == "halfway") {
    std::string last;
    for (int i = 1; i < argc; ++i)
      if (endswith(argv[i], ".c")) last = argv[i];
    writefile(last.substr(0, last.size() - (last.empty() ? 0 : 2)) + ".obj", "half\n");
    return ctrlc(signalof("INT"));
  } else if (verb == "die") {
    int sig = argc > 1 ? signalof(argv[1]) : 0;
    if (!sig) {
      std::fprintf(stderr, "dmtool: die: no such signal on this host: %s\n",
                   argc > 1 ? argv[1] : "");
      return 127;
    }
    return endby(sig);
  } else if (verb == "stop") {
#ifdef _WIN32
    std::fprintf(stderr, "dmtool: stop needs a POSIX host\n");
    return 127;
#else
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    if (argc < 2 || !signalof(argv[1])) return 1;
    kill(getppid(), signalof(argv[1]));
    record(argc, argv, 2);
    std::printf("stopped\n");
#endif
  } else if (verb == "peek" || verb == "peekfds") {
    const char* channel = std::getenv("DOSMAKE_CHANNEL");
    std::printf("%s\n", channel ? channel : "none");
#ifdef _WIN32
    bool held = heldpipe();
#else
    bool held = heldsocket();
#endif
    if (verb == "peekfds") std::printf("%s\n", held ? "socket" : "no socket");
  } else if (verb == "rmself") {
#ifdef _WIN32
    const char* self = "rmself.exe";
    const char* up = "..\\GONE";
#else
    const char* self = "rmself";
    const char* up = "../GONE";
#endif
    std::remove(self);  // as "rm -f": the directory decides
#ifdef _WIN32
    return _rmdir(up) == 0 ? 0 : 1;
#else
    return rmdir(up) == 0 ? 0 : 1;
#endif
  } else if (verb == "swapout") {
#ifdef _WIN32
    std::fprintf(stderr, "dmtool: swapout needs a POSIX host\n");
    return 127;
#else
    // The name the system gives for the descriptor; one the file no longer has is marked.
    char name[4096];
    ssize_t n = readlink("/proc/self/fd/1", name, sizeof name - 1);
    if (argc < 2 || n <= 0) return 1;
    std::string path(name, static_cast<size_t>(n));
    if (endswith(path, " (deleted)")) path.resize(path.size() - std::strlen(" (deleted)"));
    // The link lies in another directory: it names FILE by its absolute path.
    std::string target = argv[1];
    char cwd[4096];
    if (target[0] != '/' && getcwd(cwd, sizeof cwd)) target = std::string(cwd) + "/" + target;
    unlink(path.c_str());
    if (symlink(target.c_str(), path.c_str()) != 0) return 1;
    copyin(false);
#endif
  } else if (verb == "await") {
    if (argc < 2) return 127;
    struct stat st;
    for (int tries = 0; stat(argv[1], &st) != 0; ++tries) {
      if (tries == 1000) return 1;
#ifdef _WIN32
      Sleep(10);
#else
      struct timespec t = {0, 10000000};
      nanosleep(&t, nullptr);
#endif
    }
  } else if (verb == "job" || verb == "both") {
    if (argc < 5) return 127;
    long ms = std::strtol(argv[1], nullptr, 10);
#ifdef _WIN32
    Sleep(static_cast<DWORD>(ms));
#else
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
#endif
    std::string text = joined(argc, argv, 4);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    if (verb == "both") std::fprintf(stderr, "%s!\n", text.c_str());
    if (std::strcmp(argv[3], "-") != 0) writefile(argv[3], "made\n");
    return static_cast<int>(std::strtol(argv[2], nullptr, 10));
#ifndef _WIN32
  } else if (verb == "waitfor") {
    if (argc < 3) return 127;
    std::printf("%s\n", joined(argc, argv, 2).c_str());
    std::fflush(stdout);
    int fd = open(argv[1], O_RDONLY);
    char c;
    while (fd >= 0 && read(fd, &c, 1) > 0 && c != '\n') {
    }
    if (fd >= 0) close(fd);
#endif
  } else if (verb == "fds") {
#ifdef _WIN32
    handles();
#else
    for (int fd = 0; fd < 1024; ++fd)
      if (fcntl(fd, F_GETFD) >= 0) std::printf("%d\n", fd);
#endif
#ifndef _WIN32
  } else if (verb == "span") {
    if (argc < 3) return 127;
    auto mark = [&](char sign) {
      struct timespec t;
      clock_gettime(CLOCK_MONOTONIC, &t);
      char line[64];
      int n = std::snprintf(line, sizeof line, "%c %lld\n", sign,
                            static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec);
      int fd = open(argv[1], O_WRONLY | O_APPEND | O_CREAT, 0644);
      bool ok = fd >= 0 && write(fd, line, static_cast<size_t>(n)) == n;
      if (fd >= 0) close(fd);
      return ok;
    };
    if (!mark('+')) return 1;
    long ms = std::strtol(argv[2], nullptr, 10);
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
    if (argc > 3) writefile(argv[3], "made\n");
    if (!mark('-')) return 1;
#endif
  } else if (verb == "linger") {
#ifdef _WIN32
    if (argc > 1 && std::strcmp(argv[1], "--left") == 0) {
      Sleep(10000);
      return 0;
    }
#endif
    std::printf("lingering\n");
    std::fflush(stdout);
#ifdef _WIN32
    return leave() ? 0 : 1;
#else
    if (fork() == 0) {
      sleep(10);
      _exit(0);
    }
#endif
  } else if (verb == "env") {
    for (char** e = environ; e && *e; ++e) std::printf("%s\n", *e);
  } else if (verb == "shim") {
    return shim(argc, argv);
  } else if (verb == "tell") {
#ifdef _WIN32
    std::fprintf(stderr, "dmtool: tell needs a POSIX host\n");
    return 127;
#else
    const char* channel = std::getenv("DOSMAKE_CHANNEL");
    char path[4096];
    if (!channel || argc < 2 || !realpath(argv[1], path)) return 0;
    if (write(std::atoi(channel), path, std::strlen(path) + 1) < 0) return 1;
#endif
  } else if (verb == "run") {
    std::vector<std::string> words;
    for (int i = 1; i <= argc; ++i) {
      if (i == argc || std::strcmp(argv[i], "&&") == 0) {
        if (!filecmd(words)) return 1;
        words.clear();
      } else {
        words.push_back(argv[i]);
      }
    }
  } else {
    std::fprintf(stderr, "dmtool: no such verb: %s\n", verb.c_str());
    return 127;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
#endif
  // A verb written into this copy, with its leading arguments, goes before those received.
  std::string written;
  for (size_t i = sizeof VERBMARK - 1; i < sizeof given && given[i]; ++i) written += given[i];
  std::vector<std::string> words;
  for (size_t at = 0; at < written.size();) {
    size_t end = written.find(' ', at);
    if (end == std::string::npos) end = written.size();
    if (end > at) words.push_back(written.substr(at, end - at));
    at = end + 1;
  }
  std::vector<char*> all = {argc > 0 ? argv[0] : const_cast<char*>("")};
  for (std::string& w : words) all.push_back(w.data());
  for (int i = 1; i < argc; ++i) all.push_back(argv[i]);
  all.push_back(nullptr);
  int n = static_cast<int>(all.size()) - 1;
  std::string verb = words.empty() ? verbof(all[0]) : verbof(words[0].c_str());
  int status;
  if (!words.empty()) {
    status = run(verb, n - 1, all.data() + 1);
  } else if (verb == "dmtool") {
    if (n < 2) return 127;
    status = run(verbof(all[1]), n - 1, all.data() + 1);
  } else {
    status = run(verb, n, all.data());
  }
  std::fflush(stdout);
  return status;
}
