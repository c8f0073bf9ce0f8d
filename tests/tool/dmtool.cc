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
// Lines end in a bare line feed on every host: output is written in binary mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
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

int run(const std::string& verb, int argc, char** argv) {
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
