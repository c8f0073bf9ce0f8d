// Finding files: the search directories of an extension (.path.EXT), the order of the
// implicit-rule search (.suffixes), the name a file is located under, and a rule's source name.
#pragma once

#include <cstdint>

#include "graph/graph.h"

namespace dosmake {

// Replaces the search list of the extension ext (lower-cased, without its ".") with the
// directories of value, separated by ";" and trimmed of blanks; a value without one removes it.
void setpath(const char* ext, const char* value);

// Replaces the order of the implicit-rule search with the extensions of value, separated by
// blanks, each with or without its "."; an empty value removes the order.
void setsuffixes(const char* value);

// Forgets every search list and the order.
void locatereset();

// The timestamp of t's file, or 0. The first call locates the file: a name without drive or
// directory that does not exist is looked for along its extension's list, and taken to be in the
// first listed directory when it exists nowhere. Later calls ask for the located name again.
uint32_t targetage(filenode* t);

// The name t's file is known by: the located name, or the name as written before it is located.
const char* filename(const filenode* t);

// The first rule of ext to try, in the order of the search: the rules whose source extension
// the order lists, in its order, then the others, each group in order of definition.
rulenode* firstrule(const extnode* ext);

// The rule to try after r, or null.
rulenode* nextrule(const extnode* ext, const rulenode* r);

// Forms in the name buffer the source name that rule r gives for target (name, dir), cut to 8.3
// or whole; false (the buffer emptied) when the name would not fit the buffer.
bool sourcename(const char* name, const char* dir, const rulenode* r, bool whole);

// The timestamp of the source rule r finds for t, or 0; its name is left in the name buffer.
// The name is formed whole in the extended dialect, and the 8.3 name is tried second.
uint32_t ruleage(const filenode* t, const rulenode* r);

}  // namespace dosmake
