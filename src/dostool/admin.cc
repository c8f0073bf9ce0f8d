// The administrator: dostool add (a name for a role), dostool names, dostool /?.
#include <string>
#include <vector>

#include "dostool/names.h"
#include "dostool/out.h"
#include "dostool/roles.h"
#include "dostool/settings.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/tools.h"

namespace dostool {

namespace {

// The host tools the stand-ins drive, and those the host compiler drives in turn: a name of
// theirs on a stand-in would make the stand-in run itself.
const char* const hosttools[] = {"cc", "c++", "ar", "nm", "as", "ld", "collect2", "gcc", "g++"};

// The tools directory of the installation: DIR/libexec/dosmake/tools beside DIR/bin/dostool.
std::string toolsdir() {
  // Two path components are cut off in turn: /opt/bin/dostool gives /opt/bin, then /opt, and the
  // result is /opt/libexec/dosmake/tools.
  std::string self = dosmake::hostpath();
  std::string bin = self.substr(0, self.find_last_of('/'));
  std::string top = bin.substr(0, bin.find_last_of('/'));
  return (top.empty() ? "" : top) + "/libexec/dosmake/tools";
}

std::string lastword(const std::vector<std::string>& tool) {
  const std::string& w = tool.empty() ? std::string() : tool[0];
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole word is kept;
  // "/usr/bin/GCC" gives "gcc".
  return lower(w.substr(w.find_last_of('/') + 1));
}

bool reserved(const std::string& name) {
  if (rolenamed(name) != role::none) return true;
  for (const char* t : hosttools)
    if (name == t) return true;
  // The configured tools count too, since they may have names that the fixed list lacks. An unset
  // one yields an empty word, which matches no name here because add turns empty names away first.
  for (const auto* tool : {&config.cc, &config.cxx, &config.ar, &config.nm})
    if (name == lastword(*tool)) return true;
  return false;
}

std::string plainname(const std::string& word) {
  std::string name = lower(word);
  std::string ext = extof(name);
  // Four characters are the dot and the extension: "CL.EXE" becomes "cl", while ".exe" becomes
  // empty and is refused by add.
  if (ext == "exe" || ext == "com") name.resize(name.size() - 4);
  return name;
}

int help() {
  line("dostool: stand-ins for DOS compilers, linkers and librarians, driving the host's tools");
  line("  dostool add [-d DIR] NAME ROLE   makes NAME start ROLE, in the tools directory or DIR");
  line("  dostool names [-d DIR]           lists the names and their roles");
  line("  dostool /?                       shows this help");
  line("Roles: doscc (compiler, family A), doscc-b (compiler, family B), doslink (linker),");
  line("       doslib (librarian), dosasm (assembler: refuses 16-bit DOS assembly)");
  line("Tools directory: " + toolsdir());
  return 0;
}

// All checks on the role and the name come before the first change on disk, so a refused call
// leaves no directory or link behind.
int add(const std::string& dir, const std::string& word, const std::string& rolewanted) {
  role r = rolenamed(rolewanted);
  if (r == role::none || r == role::admin)
    return fatal("No role " + rolewanted +
                 ": the roles are doscc, doscc-b, doslink, doslib and dosasm");
  // The name is reduced before it is checked, so that "CC.EXE" is caught as the reserved "cc".
  std::string name = plainname(word);
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos)
    return fatal("The name " + word + " is no plain program name");
  if (reserved(name))
    return fatal("The name " + name +
                 " cannot be added: it is a role or a host tool the stand-ins drive");
  std::string tools = toolsdir();
  // Inside the tools directory the bare role name is enough, as the link lies beside its target; a
  // link in another directory needs the full path.
  std::string target = dir.empty() ? rolename(r) : tools + "/" + rolename(r);
  std::string where = dir.empty() ? tools : hostof(dir);
  // A directory named like a DOS tool's (c:/dev/bin) is made, parents and all.
  for (size_t at = 1; at <= where.size(); ++at) {
    // Only a slash or the end of the path completes a part, so /a/b is tried as /a, then as /a/b,
    // each parent before its child. Starting at 1 passes over the leading slash.
    if (at < where.size() && where[at] != '/') continue;
    std::string part = where.substr(0, at);
    if (!isdir(part)) dosmake::makedir(part.c_str());
  }
  std::string path = where + "/" + name;
  if (!dosmake::toollinkmake(target.c_str(), path.c_str()))
    return fatal("Unable to make the link '" + path + "'");
  char hidden[4096];
  // This only warns: the link stays and the status is still 0.
  if (dosmake::toolfind(name.c_str(), hidden, sizeof hidden))
    adminwarning(name + " hides the host command " + hidden);
  return 0;
}

int names(const std::string& dir) {
  std::string where = dir.empty() ? toolsdir() : hostof(dir);
  std::vector<std::string> entries;
  if (!dosmake::dirnames(where.c_str(), &entries))
    return fatal("Unable to read the directory '" + where + "'");
  for (const std::string& e : entries) {
    role r = roleof(where + "/" + e);
    if (r != role::none && r != role::admin && r != role::linkstoself) line(e + " " + rolename(r));
  }
  return 0;
}

}  // namespace

int admin(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  std::string dir;
  for (size_t i = 0; i < args.size(); ++i) {
    // The option may stand anywhere among the words, and the last one wins. A final -d without a
    // directory stays an ordinary word, so the counts below no longer match and the call ends in
    // the help with status 1.
    if (args[i] == "-d" && i + 1 < args.size())
      dir = args[++i];
    else
      rest.push_back(args[i]);
  }
  if (rest.empty() || rest[0] == "/?" || rest[0] == "-?" || rest[0] == "-h" || rest[0] == "--help")
    return help();
  if (rest[0] == "add" && rest.size() == 3) return add(dir, rest[1], rest[2]);
  if (rest[0] == "names" && rest.size() == 1) return names(dir);
  help();
  return 1;
}

}  // namespace dostool
