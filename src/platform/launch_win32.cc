// Program launch with wait on a Windows host: the command line, the environment block, the
// status word, and the make's side of the private channel to the command interpreter.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/launch.h"
#include "platform/namehost.h"
#include "platform/temps.h"
#include "platform/winjobs.h"
#include "platform/winname.h"

namespace dosmake {

namespace {

constexpr DWORD PIPESIZE = 65536;

void closeh(HANDLE* h) {
  if (*h) CloseHandle(*h);
  *h = nullptr;
}

}  // namespace

bool channelopen(channel* c, const char* line) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE linemine = nullptr;
  if (!CreatePipe(&c->linetheirs, &linemine, &sa, PIPESIZE)) return false;
  if (!CreatePipe(&c->dirmine, &c->dirtheirs, &sa, PIPESIZE)) {
    CloseHandle(linemine);
    closeh(&c->linetheirs);
    return false;
  }
  // Only the interpreter's ends pass to it.
  SetHandleInformation(linemine, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(c->dirmine, HANDLE_FLAG_INHERIT, 0);
  size_t len = std::strlen(line), done = 0;
  DWORD w;
  bool ok = true;
  while (ok && done < len) {
    ok = WriteFile(linemine, line + done, static_cast<DWORD>(len - done), &w, nullptr) && w;
    done += w;
  }
  CloseHandle(linemine);
  std::snprintf(c->value, sizeof c->value, "%llu:%llu:%lu",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(c->linetheirs)),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(c->dirtheirs)),
                static_cast<unsigned long>(GetCurrentProcessId()));
  if (!ok) {
    closeh(&c->linetheirs);
    closeh(&c->dirmine);
    closeh(&c->dirtheirs);
  }
  return ok;
}

// The directory the interpreter reported at its end: an absolute path ended by a NUL. Only what
// is there already is read: a program the interpreter left running cannot hold the make up.
void channelclose(channel* c, char* dir, unsigned n) {
  if (dir && n) dir[0] = 0;
  closeh(&c->linetheirs);
  closeh(&c->dirtheirs);
  if (!c->dirmine) return;
  static char buf[MAX_PATH * 4 + 1];
  DWORD have = 0, avail = 0, r;
  while (have < sizeof buf && PeekNamedPipe(c->dirmine, nullptr, 0, nullptr, &avail, nullptr) &&
         avail > 0 && ReadFile(c->dirmine, buf + have, sizeof buf - have, &r, nullptr) && r > 0)
    have += r;
  closeh(&c->dirmine);
  if (have > 1 && have < n && buf[have - 1] == 0 && std::strlen(buf) == have - 1)
    std::memcpy(dir, buf, have);
}

// The status word of an exit code: a code of 0 to 255 as it is; the end by Ctrl-C as a break;
// any other code as a plain failure, never read as success or as a break.
int statusword(DWORD code) {
  if (code <= 255) return static_cast<int>(code);
  if (code == STATUS_CONTROL_C_EXIT) return 0x100;
  return 255;
}

namespace {

// The environment block of the list: the host's per-drive directories ("=C:=C:\dir", which the
// runtime's list leaves out) first, then the entries.
std::vector<char> envblock(char** env) {
  std::vector<char> block;
  if (char* own = GetEnvironmentStringsA()) {
    for (char* e = own; *e; e += std::strlen(e) + 1)
      if (e[0] == '=') block.insert(block.end(), e, e + std::strlen(e) + 1);
    FreeEnvironmentStringsA(own);
  }
  for (char** e = env; *e; ++e) block.insert(block.end(), *e, *e + std::strlen(*e) + 1);
  block.push_back(0);
  block.push_back(0);
  return block;
}

// Makes a standard handle one that a program started can inherit.
HANDLE inherited(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h && h != INVALID_HANDLE_VALUE)
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return h;
}

// Starts the program with the command line "<program>" <tail>, the tail verbatim, waits for it
// and gives its exit status word. A null block: the environment of this process. The file is
// given to the system as every file of the make is (a name such as COM5.EXE, a device of the
// system but a plain file on DOS, in its literal form); the command line names it as found.
int startwait(const char* path, const char* tail, char* block) {
  std::string line = std::string("\"") + path + "\"";
  if (*tail) line += std::string(" ") + tail;
  STARTUPINFOA si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inherited(STD_INPUT_HANDLE);
  si.hStdOutput = inherited(STD_OUTPUT_HANDLE);
  si.hStdError = inherited(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi;
  int word = -1;
  tempchild(true);
  std::string file = winname(path);
  if (CreateProcessA(file.c_str(), line.data(), nullptr, nullptr, TRUE, 0, block, nullptr, &si,
                     &pi)) {
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code;
    if (GetExitCodeProcess(pi.hProcess, &code)) word = statusword(code);
    CloseHandle(pi.hProcess);
  }
  // Told to stop while the program ran: it has been waited for, and the run ends as after a
  // Ctrl-C at the keyboard.
  if (tempchild(false) && word >= 0) word = 0x100;
  namecachedrop();
  return word;
}

constexpr unsigned HOSTPATHSIZE = 4096;

// Sets or clears the inheritance of each handle of list.
void inherit(HANDLE* list, int n, bool on) {
  for (int i = 0; i < n; ++i)
    SetHandleInformation(list[i], HANDLE_FLAG_INHERIT, on ? HANDLE_FLAG_INHERIT : 0);
}

}  // namespace

bool startjob(const char* path, const char* tail, HANDLE in, HANDLE out, HANDLE err, channel* c,
              PROCESS_INFORMATION* pi) {
  std::string line = std::string("\"") + path + "\"";
  if (*tail) line += std::string(" ") + tail;
  // The handles the program inherits, each once. The list names them to the system; they are
  // also inheritable only while it starts (every start is made by the walk, one at a time), and
  // the make's own standard handles not meanwhile, so that no other program's handle reaches
  // it on a host that passes on every inheritable handle.
  HANDLE named[5];
  int n = 0;
  for (HANDLE h : {in, out, err, c ? c->linetheirs : nullptr, c ? c->dirtheirs : nullptr}) {
    bool twice = false;
    for (int i = 0; i < n; ++i) twice = twice || named[i] == h;
    if (h && !twice) named[n++] = h;
  }
  HANDLE own[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                   GetStdHandle(STD_ERROR_HANDLE)};
  DWORD ownflags[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    if (!own[i] || own[i] == INVALID_HANDLE_VALUE || !GetHandleInformation(own[i], &ownflags[i]))
      own[i] = nullptr;
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attrs(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrs.data());
  bool listed = InitializeProcThreadAttributeList(list, 1, 0, &size) &&
                UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, named,
                                          n * sizeof(HANDLE), nullptr, nullptr);
  STARTUPINFOEXA si;
  std::memset(&si, 0, sizeof si);
  si.StartupInfo.cb = listed ? sizeof si : sizeof si.StartupInfo;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in;
  si.StartupInfo.hStdOutput = out;
  si.StartupInfo.hStdError = err;
  si.lpAttributeList = listed ? list : nullptr;
  for (HANDLE h : own)
    if (h) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  inherit(named, n, true);
  if (c) SetEnvironmentVariableA("DOSMAKE_CHANNEL", c->value);
  std::string file = winname(path);
  bool ok = CreateProcessA(file.c_str(), line.data(), nullptr, nullptr, TRUE,
                           listed ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr, nullptr,
                           &si.StartupInfo, pi);
  if (c) SetEnvironmentVariableA("DOSMAKE_CHANNEL", nullptr);
  inherit(named, n, false);
  for (int i = 0; i < 3; ++i)
    if (own[i]) SetHandleInformation(own[i], HANDLE_FLAG_INHERIT, ownflags[i]);
  if (listed) DeleteProcThreadAttributeList(list);
  if (ok) CloseHandle(pi->hThread);
  return ok;
}

int hostlaunch(const char* program, const char* tail, char** env) {
  conflush();
  static char path[HOSTPATHSIZE];
  if (!programhost(program, path, sizeof path)) return -1;
  if (!env || env == hostenv()) return startwait(path, tail, nullptr);
  std::vector<char> block = envblock(env);
  return startwait(path, tail, block.data());
}

int interplaunch(const char* program, const char* tail, const char* line, char* dir, unsigned n) {
  conflush();
  if (n) dir[0] = 0;
  static char path[HOSTPATHSIZE];
  if (!programhost(program, path, sizeof path)) return -1;
  channel c;
  if (!channelopen(&c, line)) return startwait(path, tail, nullptr);
  // The entry is in this process's environment only while the interpreter starts.
  SetEnvironmentVariableA("DOSMAKE_CHANNEL", c.value);
  int word = startwait(path, tail, nullptr);
  SetEnvironmentVariableA("DOSMAKE_CHANNEL", nullptr);
  channelclose(&c, dir, n);
  return word;
}

// The host has no SIGTERM or SIGHUP: the end of the console or of the session comes to the
// console handler (temps_win32.cc), which notes it while a program runs, so that the launch
// answers as after a Ctrl-C once the program has ended. Nothing is kept for a hold.
static bool catching;

void hostcatch() {
  catching = true;
}

bool hostcatching() {
  return catching;
}

int hosthold(bool on) {
  return 0;
}

void hostlaunchreset() {
  catching = false;
}

bool takedir(const char* hostdir) {
  DWORD a = GetFileAttributesA(hostdir);
  if (!*hostdir || a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
  char here[MAX_PATH * 4];
  DWORD len = GetCurrentDirectoryA(sizeof here, here);
  if (len > 0 && len < sizeof here && _stricmp(here, hostdir) == 0) return false;
  if (!SetCurrentDirectoryA(hostdir)) return false;
  namecachecwd();
  return true;
}

}  // namespace dosmake
