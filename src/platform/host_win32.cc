// Process start and end on a Windows host.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dosname.h"
#include "platform/host.h"
#include "platform/launch.h"

namespace dosmake {

static std::vector<std::string> envtext;  // the entries, names in capitals
static std::vector<char*> envlist;
static HANDLE linein = INVALID_HANDLE_VALUE;  // the channel from the make: the line comes here
static HANDLE dirout = INVALID_HANDLE_VALUE;  // and the directory goes back here
static bool linetaken;

// The process that started this one, or 0.
static DWORD parentpid() {
  DWORD me = GetCurrentProcessId(), parent = 0;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 pe;
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
    if (pe.th32ProcessID == me) {
      parent = pe.th32ParentProcessID;
      break;
    }
  CloseHandle(snap);
  return parent;
}

// Takes the channel "IN:OUT:PID" when this process is the one it was made for: the make that set
// it is the parent, and both handles are pipes. Programs started from here do not inherit them.
static void takechannel(const char* value) {
  char* end;
  unsigned long long in = std::strtoull(value, &end, 10);
  if (*end != ':') return;
  unsigned long long out = std::strtoull(end + 1, &end, 10);
  if (*end != ':') return;
  unsigned long pid = std::strtoul(end + 1, &end, 10);
  if (*end || pid != parentpid()) return;
  HANDLE hin = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(in));
  HANDLE hout = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(out));
  if (GetFileType(hin) != FILE_TYPE_PIPE || GetFileType(hout) != FILE_TYPE_PIPE) return;
  SetHandleInformation(hin, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(hout, HANDLE_FLAG_INHERIT, 0);
  linein = hin;
  dirout = hout;
}

static void closechannel() {
  if (linein != INVALID_HANDLE_VALUE) CloseHandle(linein);
  if (dirout != INVALID_HANDLE_VALUE) CloseHandle(dirout);
  linein = dirout = INVALID_HANDLE_VALUE;
}

// Reports the current directory through the channel: its absolute path ended by a NUL.
static void reportdir() {
  char buf[MAX_PATH * 4];
  DWORD len = GetCurrentDirectoryA(sizeof buf, buf);
  if (len > 0 && len < sizeof buf) {
    DWORD done = 0, w;
    while (done < len + 1 && WriteFile(dirout, buf + done, len + 1 - done, &w, nullptr) && w)
      done += w;
  }
  closechannel();
}

void hostreset() {
  hostforget();
  envtext.clear();
  linein = dirout = INVALID_HANDLE_VALUE;
  linetaken = false;
}

// Standard handles closed at the start are opened on the null device, so that console text
// and programs started later have somewhere to go.
static void openmissing() {
  for (int fd = 0; fd <= 2; ++fd) {
    DWORD which = fd == 0 ? STD_INPUT_HANDLE : fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    HANDLE h = GetStdHandle(which);
    if ((h && h != INVALID_HANDLE_VALUE) && _get_osfhandle(fd) != -1) continue;
    int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (null >= 0 && null != fd) {
      _dup2(null, fd);
      _close(null);
    }
  }
}

void hoststart(int argc, char** argv, char** envp) {
  openmissing();
  // Bytes in and out as they are: the system writes CR LF itself, and the runtime's text mode
  // would make CR CR LF of it and stop reading at a Ctrl-Z.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  std::string ownpath;
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) {
      ownpath = argc > 0 && argv[0] ? argv[0] : "";
      break;
    }
    if (n < buf.size()) {  // a name that does not fit is cut without a word
      ownpath.assign(buf.data(), n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  envtext.clear();
  linein = dirout = INVALID_HANDLE_VALUE;
  linetaken = false;
  bool comspec = false;
  size_t chanlen = std::strlen(CHANNELVAR);
  for (char** e = envp; e && *e; ++e) {
    if (_strnicmp(*e, CHANNELVAR, chanlen) == 0) {
      takechannel(*e + chanlen);
      continue;
    }
    // Names in capitals, as DOS kept them: the host spells "ComSpec" and "Path".
    std::string s = *e;
    size_t eq = s.find('=', 1);
    for (size_t i = 0; i < eq && i < s.size(); ++i) s[i] = dosupper(s[i]);
    if (s.compare(0, 8, "COMSPEC=") == 0) comspec = true;
    envtext.push_back(s);
  }
  // The channel is this process's alone: programs started from here do not see its entry.
  SetEnvironmentVariableA("DOSMAKE_CHANNEL", nullptr);
  if (!comspec) {
    // The interpreter beside this program, for this process and every program it starts.
    std::string dir = ownpath.substr(0, ownpath.find_last_of("\\/") + 1);
    std::string value = dir + "doscmd.exe";
    envtext.push_back("COMSPEC=" + value);
    SetEnvironmentVariableA("COMSPEC", value.c_str());
  }
  envlist.clear();
  for (std::string& s : envtext) envlist.push_back(s.data());
  envlist.push_back(nullptr);
  hostrecord(ownpath.c_str(), envlist.data(), "\\/", nullptr);
}

char hostpathsep(const char* value) {
  return ';';
}

char hostswitchchar() {
  return '/';
}

long hostcmdline(char* out, unsigned n) {
  if (linein == INVALID_HANDLE_VALUE || linetaken) return -1;
  linetaken = true;
  long len = 0;
  char buf[4096];
  DWORD r;
  while (ReadFile(linein, buf, sizeof buf, &r, nullptr) && r > 0)
    for (DWORD i = 0; i < r; ++i, ++len)
      if (static_cast<unsigned long>(len) + 1 < n) out[len] = buf[i];
  CloseHandle(linein);
  linein = INVALID_HANDLE_VALUE;
  if (static_cast<unsigned long>(len) < n) out[len] = 0;
  return len;
}

void hostexit(int status) {
  conflush();
  if (dirout != INVALID_HANDLE_VALUE) reportdir();
  ExitProcess(static_cast<UINT>(status));
}

// The make hands its channel to whichever program COMSPEC names: no mark to carry.
void hostinterpreter() {}

void hostbreak() {
  conflush();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace dosmake
