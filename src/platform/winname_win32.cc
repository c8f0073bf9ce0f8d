// The name the Windows system is given for a DOS name.
#include <windows.h>

#include <cstring>

#include "platform/dosname.h"
#include "platform/winname.h"

namespace dosmake {

std::string winname(const char* dosname) {
  if (std::strncmp(dosname, "\\\\?\\", 4) == 0) return dosname;  // given so already
  const char* last = dosname;
  for (const char* p = dosname; *p; ++p)
    if (isdossep(*p) || *p == ':') last = p + 1;
  char base[5];
  unsigned n = 0;
  while (last[n] && last[n] != '.' && n < 5) {
    base[n] = doslower(last[n]);
    ++n;
  }
  bool extra = n == 4 && (last[4] == 0 || last[4] == '.') &&
               ((std::memcmp(base, "com", 3) == 0 && base[3] >= '5' && base[3] <= '9') ||
                (std::memcmp(base, "lpt", 3) == 0 && base[3] >= '4' && base[3] <= '9'));
  if (!extra) return dosname;
  std::string dir(dosname, static_cast<size_t>(last - dosname));
  if (dir.empty()) dir = ".";
  char full[MAX_PATH * 4];
  DWORD len = GetFullPathNameA(dir.c_str(), sizeof full, full, nullptr);
  if (len == 0 || len >= sizeof full) return dosname;
  // The literal form takes no '/' and no "." or ".." component: the full path has none.
  std::string out = std::string("\\\\?\\") + full;
  if (!isdossep(out.back())) out += '\\';
  return out + last;
}

}  // namespace dosmake
