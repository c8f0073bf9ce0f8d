// What reading records about finding files: the search directories of an extension
// (.path.EXT) and the order of the implicit-rule search (.suffixes).
#pragma once

#include "graph/graph.h"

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

// Replaces the order of the implicit-rule search with the extensions of value, separated by
// blanks, each with or without its "."; an empty value removes the order.
void setsuffixes(const char* value);

// Forgets every search list and the order.
void pathsreset();

// The first rule of ext to try, in the order of the search: the rules whose source extension
// the order lists, in its order, then the others, each group in order of definition.
rulenode* firstrule(const extnode* ext);

// The rule to try after r, or null.
rulenode* nextrule(const extnode* ext, const rulenode* r);

}  // namespace dosmake
