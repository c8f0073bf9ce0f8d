// The stand-in's messages: standard output for those a DOS tool wrote there, standard error (as
// the process received it) for the trace.
#include "dostool/out.h"

#include "dostool/settings.h"
#include "platform/console.h"
#include "platform/tools.h"

namespace dostool {

namespace {

void put(const std::string& text) {
  for (char c : text) dosmake::conputc(static_cast<unsigned char>(c));
  dosmake::conputc('\r');
  dosmake::conputc('\n');
}

}  // namespace

int fatal(const std::string& text) {
  put("Fatal: " + text);
  return 1;
}

void error(const std::string& text) {
  put("Error: " + text);
}

void warning(const std::string& text) {
  put("Warning: " + text);
}

void line(const std::string& text) {
  put(text);
}

void adminwarning(const std::string& text) {
  dosmake::toolerr(("Warning: " + text + "\r\n").c_str());
}

void trace(const std::string& text) {
  if (config.trace) dosmake::toolerr(("dostool: " + text + "\n").c_str());
}

void dropped(const std::string& word, const char* what) {
  trace("dropped " + word + " (" + what + ")");
}

void traced(const std::vector<std::string>& argv) {
  if (!config.trace) return;
  std::string text = "run";
  for (const std::string& w : argv) text += " " + w;
  trace(text);
}

}  // namespace dostool
