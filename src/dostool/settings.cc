// The DOSTOOL_* settings, read once from the environment received at start.
#include "dostool/settings.h"

#include "platform/host.h"

namespace dostool {

settings config;

// Quotes have no special meaning, so a word cannot hold a blank. value must not be null.
std::vector<std::string> blankwords(const char* value) {
  std::vector<std::string> out;
  std::string w;
  // The closing NUL takes the same path as a blank, so the last word is stored before the return.
  for (const char* p = value;; ++p) {
    if (*p && *p != ' ' && *p != '\t') {
      w += *p;
      continue;
    }
    if (!w.empty()) out.push_back(w);
    w.clear();
    if (!*p) return out;
  }
}

namespace {

// A value that is unset, empty or all blanks gives dflt, so the list always has a program word at
// its front.
std::vector<std::string> tool(const char* name, const char* dflt) {
  const char* v = dosmake::hostgetenv(name);
  std::vector<std::string> words = blankwords(v ? v : "");
  if (words.empty()) words.push_back(dflt);
  return words;
}

std::string text(const char* name) {
  const char* v = dosmake::hostgetenv(name);
  return v ? v : "";
}

}  // namespace

void loadsettings() {
  config.cc = tool("DOSTOOL_CC", "cc");
  config.cxx = tool("DOSTOOL_CXX", "c++");
  config.ar = tool("DOSTOOL_AR", "ar");
  config.nm = tool("DOSTOOL_NM", "nm");
  config.cflags = blankwords(text("DOSTOOL_CFLAGS").c_str());
  config.ldflags = blankwords(text("DOSTOOL_LDFLAGS").c_str());
  config.ignore = blankwords(text("DOSTOOL_IGNORE").c_str());
  config.cfg = blankwords(text("DOSTOOL_CFG").c_str());
  config.asmcmd = blankwords(text("DOSTOOL_ASM").c_str());
  config.lib = text("LIB");
  config.include = text("INCLUDE");
  // Each switch leaves its default for one exact value only: "yes" does not turn the trace on, nor
  // does "no" turn the shadow off.
  config.trace = text("DOSTOOL_TRACE") == "1";
  config.shadow = text("DOSTOOL_INCLUDES") != "0";
  config.joinerr = text("DOSTOOL_STDERR") != "1";
}

// A fresh settings has empty tool lists, so the defaults are filled in here and must match those
// in loadsettings.
void settingsreset() {
  config = settings();
  config.cc = {"cc"};
  config.cxx = {"c++"};
  config.ar = {"ar"};
  config.nm = {"nm"};
}

}  // namespace dostool
