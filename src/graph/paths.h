// What reading records about finding files: the search directories of an extension
// (.path.EXT).
#pragma once

namespace dosmake {

// One directory of a search list.
struct dirnode {
  dirnode* next;
  const char* name;
};

// Replaces the search list of the extension ext (without its ".") with the directories of value,
// separated by ";" and trimmed of blanks; a value without one removes the list.
void setpath(const char* ext, const char* value);

// The search list for files of the extension ext (compared ignoring case), or null.
dirnode* searchlist(const char* ext);

// Forgets every search list.
void pathsreset();

}  // namespace dosmake
