// The console's calls on a Windows host: the runtime's descriptor 1 in binary mode for standard
// output, descriptor 0 for input, descriptor 2 for hints alone. Descriptors, not handles, since a
// redirection of the command interpreter moves descriptors.
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/conhost.h"

namespace dosmake {

int conwrite(const char* buf, unsigned n) {
  return _write(1, buf, n);
}

int conread(char* c) {
  return _read(0, c, 1);
}

// A console, not what the runtime's isatty also says of NUL.
bool conterm(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
}

void conerrline(const char* text) {
  std::string line = std::string(text) + "\r\n";
  _write(2, line.data(), static_cast<unsigned>(line.size()));
}

}  // namespace dosmake
