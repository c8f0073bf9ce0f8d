// The helper program of the end-to-end tests, built for every host: it does what its own file
// name (without directory and extension) says, so that one program serves as every helper a
// test starts from a makefile. What each one does, with the arguments the program received:
//   say ARGS     prints ARGS joined by blanks and a line feed
//   ret N        ends with exit code N (0x... in hexadecimal)
//   mk FILES     prints "mk FILES", then writes "made" and a line feed into each file
//   show ARGS    prints "show ARGS", then copies standard input to standard output
//   upper        copies standard input to standard output in capitals
//   spoil FILE   writes "half" into FILE and fails with code 1
//   where        prints "in sub"
//   fakecc ARGS  prints "fakecc ARGS"
//   shell ARGS   prints "shell: ARGS"; ends with the code after "ret" when the second one is it
//   comp ARGS    appends ARGS to runs.log, writes "obj" into NAME.obj for each NAME.c (in obj
//                after -obj) and ends with the code in FAIL (0 without it)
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
// Lines end in a bare line feed on every host: output is written in binary mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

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
  } sigs[] = {{"INT", SIGINT}, {"QUIT", SIGQUIT}, {"TERM", SIGTERM}, {"HUP", SIGHUP},
              {"KILL", SIGKILL}};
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
    copyin(false);
  } else if (verb == "upper") {
    copyin(true);
  } else if (verb == "spoil") {
    if (argc > 1) writefile(argv[1], "half\n");
    return 1;
  } else if (verb == "where") {
    std::printf("in sub\n");
  } else if (verb == "fakecc") {
    std::printf("fakecc %s\n", joined(argc, argv, 1).c_str());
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
#endif
  std::string verb = verbof(argc > 0 ? argv[0] : "");
  if (verb == "dmtool") {
    if (argc < 2) return 127;
    return run(verbof(argv[1]), argc - 1, argv + 1);
  }
  int status = run(verb, argc, argv);
  std::fflush(stdout);
  return status;
}
