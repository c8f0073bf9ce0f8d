// Shared by the unit tests that touch files and programs: a fresh directory made current for each
// test, a started host with an environment of the test's choosing, file times and environment
// strings set the host's way, the test program installed under a helper's name, and a way to run
// code that may end the run with its output and status caught.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/diag.h"
#include "ending.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/namehost.h"

namespace dosmake {

// What a run of code printed, and how it ended.
struct outcome {
  std::string out;
  int status;  // the exit status, or -1 when the code ran to its end
};

inline std::string readall(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A new empty directory under the host's place for temporary files; its absolute path.
inline std::string newtempdir(const std::string& prefix) {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937 pick(seed());
  for (;;) {
    std::filesystem::path p = base / (prefix + "-" + std::to_string(pick() % 1000000000));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) return p.string();
    if (ec) {
      ADD_FAILURE() << "cannot make a directory in " << base.string() << ": " << ec.message();
      return base.string();
    }
  }
}

// The name for a file in a test's own directory, usable by the host as it is: on Windows a
// device's name (COM5) is taken literally only in the full form "\\?\C:\dir\COM5".
inline std::string literal(const std::string& name) {
#ifdef _WIN32
  // The full path of the directory: that of the whole name would be the device's ("\\.\COM5").
  size_t cut = name.find_last_of("/\\");
  std::string dir = cut == std::string::npos ? "." : name.substr(0, cut + 1);
  std::string full = std::filesystem::absolute(dir).string();
  for (char& c : full)
    if (c == '/') c = '\\';
  if (full.back() != '\\') full += '\\';
  return "\\\\?\\" + full + name.substr(cut == std::string::npos ? 0 : cut + 1);
#else
  return name;
#endif
}

inline bool present(const std::string& name) {
#ifdef _WIN32
  return GetFileAttributesA(literal(name).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
#endif
}

inline void newdir(const std::string& name) {
#ifdef _WIN32
  CreateDirectoryA(literal(name).c_str(), nullptr);
#else
  mkdir(name.c_str(), 0755);
#endif
}

inline bool cd(const std::string& name) {
  std::error_code ec;
  std::filesystem::current_path(name, ec);
  return !ec;
}

inline void gone(const std::string& name) {
#ifdef _WIN32
  if (!DeleteFileA(literal(name).c_str())) RemoveDirectoryA(literal(name).c_str());
#else
  std::remove(name.c_str());
#endif
}

// Sets a file's (or directory's) modification time: seconds since the epoch, and nanoseconds
// (kept to the host's precision).
inline bool settime(const std::string& name, long long seconds, long nanos = 0) {
#ifdef _WIN32
  HANDLE h = CreateFileA(literal(name).c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  unsigned long long t = (seconds + 11644473600LL) * 10000000ULL + nanos / 100;
  FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
  bool ok = SetFileTime(h, nullptr, &ft, &ft) != 0;
  CloseHandle(h);
  return ok;
#else
  struct timespec ts[2] = {{static_cast<time_t>(seconds), nanos},
                           {static_cast<time_t>(seconds), nanos}};
  return utimensat(AT_FDCWD, name.c_str(), ts, 0) == 0;
#endif
}

// Sets or removes a string of this process's own environment (not the host's start record).
inline void envset(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

// The test program of the build, which does what the name it is installed under says.
inline std::string toolpath() {
#ifdef _WIN32
  char self[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  std::filesystem::path p(std::string(self, n));
  return (p.parent_path() / "dmtool.exe").string();
#else
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dmtool").string();
#endif
}

// Points standard output (descriptor 1) at a new file; the descriptor it had, for restoring.
inline int outto(const std::string& name) {
  std::fflush(stdout);
#ifdef _WIN32
  int saved = _dup(1);
  int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  _dup2(fd, 1);
  _close(fd);
#else
  int saved = dup(1);
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 1);
  close(fd);
#endif
  return saved;
}

inline void outback(int saved) {
#ifdef _WIN32
  _dup2(saved, 1);
  _close(saved);
#else
  dup2(saved, 1);
  close(saved);
#endif
}

// Runs f in this process with its output (that of programs it starts included) going to a file
// meanwhile and the end of the run caught, since a fatal error or a failed command ends the run.
inline outcome runcaught(const std::function<void()>& f) {
  conflush();
  int saved = outto("caught.out");
  int status = endstatus(f);
  conflush();
  outback(saved);
  std::string out = readall("caught.out");
  gone("caught.out");
  return {out, status};
}

class scratchtest : public testing::Test {
 protected:
  void SetUp() override {
    dir = newtempdir("dosmake-unit");
    oldcwd = std::filesystem::current_path().string();
    ASSERT_TRUE(cd(dir));
    namecachedrop();  // listings of the current directory are cached under its relative name
    setenvlist({"PATH="});
  }
  void TearDown() override {
    ASSERT_TRUE(cd(oldcwd));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ASSERT_FALSE(ec) << ec.message();
  }

  // Starts the host with this environment and a COMSPEC, so that the start adds none of its own.
  void setenvlist(std::vector<std::string> strings, bool comspec = true) {
    envstore = std::move(strings);
    if (comspec) envstore.push_back("COMSPEC=doscmd");
    envp.clear();
    for (std::string& s : envstore) envp.push_back(s.data());
    envp.push_back(nullptr);
    static char self[] = "dosmake";
    static char* argv[] = {self, nullptr};
    hoststart(1, argv, envp.data());
  }

  // Writes a file, making the directories on its way; exec makes it executable on a host that
  // marks programs so.
  static void write(const std::string& name, const std::string& text, bool exec = false) {
    for (size_t i = 0; (i = name.find('/', i)) != std::string::npos; ++i) newdir(name.substr(0, i));
    std::ofstream(literal(name), std::ios::binary) << text;
#ifndef _WIN32
    chmod(name.c_str(), exec ? 0755 : 0644);
#endif
    namecachedrop();
  }

  // A host program file of the name: the name itself, executable, on a POSIX host; NAME.exe on
  // Windows. The test program when no text is given, doing what the name says.
  static void program(const std::string& name, const char* text = nullptr) {
#ifdef _WIN32
    std::string file = name + ".exe";
#else
    std::string file = name;
#endif
    write(file, text ? text : readall(toolpath()), true);
  }

  std::string dir;
  std::string oldcwd;
  std::vector<std::string> envstore;
  std::vector<char*> envp;
};

}  // namespace dosmake
