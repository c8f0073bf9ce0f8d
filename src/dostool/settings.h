// The DOSTOOL_* settings of the environment: the host tools the stand-ins drive, the host options
// they add, and the switches of the trace, the include shadow and the joined output.
#pragma once

#include <string>
#include <vector>

namespace dostool {

struct settings {
  std::vector<std::string> cc;       // DOSTOOL_CC: program word and options, default cc
  std::vector<std::string> cxx;      // DOSTOOL_CXX, default c++
  std::vector<std::string> ar;       // DOSTOOL_AR, default ar
  std::vector<std::string> nm;       // DOSTOOL_NM, default nm
  std::vector<std::string> cflags;   // DOSTOOL_CFLAGS: after every compile's options
  std::vector<std::string> ldflags;  // DOSTOOL_LDFLAGS: after every link's options
  std::vector<std::string> ignore;   // DOSTOOL_IGNORE: more options to drop, '*' a wildcard
  std::vector<std::string> cfg;      // DOSTOOL_CFG: option files family A's compiler reads first
  std::vector<std::string> asmcmd;   // DOSTOOL_ASM: an assembler taking -D, -I and -o
  std::string started;               // the name the program was started under, lower-cased
  std::string lib;                   // LIB: the DOS library path, ';'-separated
  std::string include;               // INCLUDE: the DOS include path
  bool trace = false;                // DOSTOOL_TRACE=1
  bool shadow = true;                // DOSTOOL_INCLUDES=0 turns the include shadow off
  bool joinerr = true;               // DOSTOOL_STDERR=1 keeps the host's standard error apart
};

extern settings config;

// Fills config from the environment received at start (host.h).
void loadsettings();
// The settings a process has before loadsettings: every default.
void settingsreset();
// The words of a setting's value, split at blanks and tabs.
std::vector<std::string> blankwords(const char* value);

}  // namespace dostool
