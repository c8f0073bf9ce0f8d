// Which role a start is: by the name it was started under, else by the links that lead to it.
#include <string>

#include "dostool/build.h"
#include "dostool/names.h"
#include "dostool/out.h"
#include "dostool/roles.h"
#include "dostool/run.h"
#include "dostool/settings.h"
#include "platform/host.h"
#include "platform/tools.h"

namespace dostool {

namespace {

// Bounds the walk in roleof, so links that form a cycle end as role::none instead of looping for
// ever.
constexpr int MAXLINKS = 8;

struct named {
  const char* name;
  role r;
};
// Read both ways, by rolenamed and rolename. The administrator and linkstoself have no row, so
// rolename gives "" for them as well as for none.
const named roles[] = {{"doscc", role::cc},
                       {"doscc-b", role::ccb},
                       {"doslink", role::link},
                       {"doslib", role::lib},
                       {"dosasm", role::assembler}};

// Only '/' separates directories here; with none, npos + 1 wraps to 0 and the whole path is the
// name. "/usr/bin/DOSCC.EXE" gives "doscc".
std::string startedname(const std::string& path) {
  std::string name = lower(path.substr(path.find_last_of('/') + 1));
  std::string ext = extof(name);
  // Four characters are the dot and the three letters.
  if (ext == "exe" || ext == "com") name.resize(name.size() - 4);
  return name;
}

}  // namespace

role rolenamed(const std::string& name) {
  std::string n = startedname(name);
  for (const named& r : roles)
    if (n == r.name) return r.r;
  return n == "dostool" ? role::admin : role::none;
}

const char* rolename(role r) {
  for (const named& x : roles)
    if (x.r == r) return x.name;
  return "";
}

role roleof(const std::string& argv0) {
  role r = rolenamed(argv0);
  if (r != role::none) return r;
  char buf[4096];
  if (!dosmake::toolstarted(argv0.c_str(), buf, sizeof buf)) return role::none;
  // Copied out because the loop reuses buf for each link's target.
  std::string path = buf;
  for (int i = 0; i < MAXLINKS; ++i) {
    if (!dosmake::toollinkread(path.c_str(), buf, sizeof buf)) break;
    std::string target = buf;
    r = rolenamed(target);
    // The way has come to dostool itself and no link before it named a role; start words its
    // message for this case differently from that for none.
    if (r == role::admin) return role::linkstoself;
    if (r != role::none) return r;
    size_t cut = path.find_last_of('/');
    // A relative target counts from the directory of the link holding it: "/usr/bin/x" leading to
    // "../lib/doscc" goes on as "/usr/bin/../lib/doscc".
    path = target[0] == '/' || cut == std::string::npos ? target : path.substr(0, cut + 1) + target;
  }
  return role::none;
}

void dostoolreset() {
  settingsreset();
  runreset();
  buildreset();
  dosmake::toolsreset();
}

[[noreturn]] void start(int argc, char** argv, char** envp) {
  // Must come before loadsettings, which reads the environment handed over here.
  dosmake::hoststart(argc, argv, envp);
  loadsettings();
  if (config.joinerr) dosmake::tooljoin();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string name = argc > 0 ? argv[0] : "dostool";
  config.started = startedname(name);
  int status = 1;
  switch (roleof(name)) {
    case role::cc:
      status = doscc(args);
      break;
    case role::ccb:
      status = dosccb(args);
      break;
    case role::link:
      status = doslink(args);
      break;
    case role::lib:
      status = doslib(args);
      break;
    case role::assembler:
      status = dosasm(args);
      break;
    case role::admin:
      status = admin(args);
      break;
    case role::linkstoself:
      status = fatal("No role for the name " + startedname(name) +
                     ": it is a link to dostool itself; see dostool add");
      break;
    case role::none:
      status = fatal("No role for the name " + startedname(name) + ": see dostool add");
      break;
  }
  // Held files are removed before hostexit, which does not return.
  dosmake::toolsweep();
  dosmake::hostexit(status);
}

}  // namespace dostool
