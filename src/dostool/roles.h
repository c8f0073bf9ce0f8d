// The roles of the one program, each chosen by the name it is started under, and the start that
// chooses among them.
#pragma once

#include <string>
#include <vector>

namespace dostool {

enum class role { none, cc, ccb, link, lib, assembler, admin, linkstoself };

// The role of a started name as written (its last component, ".exe" or ".com" dropped, any
// letter case): a role's own name, "dostool" the administrator, else none.
role rolenamed(const std::string& name);
// The role's own name ("doscc", ...), "" for none.
const char* rolename(role r);
// The role a start is: by the started name; else by the first link on the way from the started
// file (found along PATH when argv0 holds no '/') whose last component names a role, at most 8
// links followed. linkstoself when that way reaches the program itself with no role on it.
role roleof(const std::string& argv0);

// The roles, each given the command's words after its name; each gives the exit status.
int doscc(const std::vector<std::string>& args);
int dosccb(const std::vector<std::string>& args);
int doslink(const std::vector<std::string>& args);
int doslib(const std::vector<std::string>& args);
int dosasm(const std::vector<std::string>& args);
int admin(const std::vector<std::string>& args);

// The program: records the start, reads the settings, runs the role and ends the process.
[[noreturn]] void start(int argc, char** argv, char** envp);
// Every module's state as at the start of a process.
void dostoolreset();

}  // namespace dostool
