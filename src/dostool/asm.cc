// dosasm: reads both families' assembler lines, "[/options] src[,obj[,lst[,xref]]] [;]". Every
// assembly source of the field is 16-bit DOS code or 32-bit code for another system, so it names
// the source in its refusal, the cue to choose the project's C alternative; DOSTOOL_ASM names an
// assembler that takes -DNAME, -IPATH/ and -o OBJ SRC to run instead.
#include <string>
#include <vector>

#include "dostool/names.h"
#include "dostool/out.h"
#include "dostool/roles.h"
#include "dostool/run.h"
#include "dostool/settings.h"

namespace dostool {

namespace {

// The words of a field: blanks separate.
std::vector<std::string> fieldwords(const std::string& field) {
  std::vector<std::string> out;
  std::string w;
  for (size_t i = 0; i <= field.size(); ++i) {
    if (i < field.size() && field[i] != ' ' && field[i] != '\t') {
      w += field[i];
      continue;
    }
    if (!w.empty()) out.push_back(w);
    w.clear();
  }
  return out;
}

}  // namespace

int dosasm(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += a + " ";
  text = text.substr(0, text.find(';'));
  std::vector<std::string> fields;
  for (size_t at = 0;;) {
    size_t comma = text.find(',', at);
    fields.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  std::vector<std::string> opts;
  std::string source;
  for (const std::string& w : fieldwords(fields[0])) {
    if (w[0] != '/' && w[0] != '-') {
      if (source.empty()) source = w;
      continue;
    }
    std::string lo = lower(w.substr(1));
    if (lo[0] == 'd' && w.size() > 2)
      opts.push_back("-D" + w.substr(2));
    else if (lo[0] == 'i' && w.size() > 2)
      opts.push_back("-I" + hostof(w.substr(2)) + "/");
    else
      dropped(w, "assembler option");
  }
  if (source.empty()) return fatal("16-bit DOS assembly cannot be built on this host");
  if (config.asmcmd.empty())
    return fatal("16-bit DOS assembly cannot be built on this host: " + source);
  std::string src = withext(source, ".asm");
  if (!present(src)) return fatal("Unable to open file '" + src + "'");
  std::vector<std::string> objfield =
      fields.size() > 1 ? fieldwords(fields[1]) : std::vector<std::string>();
  std::string obj = objfield.empty() ? basename(src) + ".obj" : withext(objfield[0], ".obj");
  std::vector<std::string> argv = config.asmcmd;
  argv.insert(argv.end(), opts.begin(), opts.end());
  argv.insert(argv.end(), {"-o", hostof(obj), hostof(src)});
  int status = hostrun(argv);
  if (status == 0 && !present(obj)) status = fatal("Unable to create file '" + obj + "'");
  return status;
}

}  // namespace dostool
