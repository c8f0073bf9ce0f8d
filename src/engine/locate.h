// Finding files: the name a file is located under along the search lists, and the source name
// of an implicit rule.
#pragma once

#include <cstdint>

#include "graph/graph.h"

namespace dosmake {

constexpr uint32_t DIRTIME = 1;  // the time of a directory in the extended dialect

// The timestamp of t's file, or 0; in the extended dialect at making an existing directory has
// the time DIRTIME. The first call locates the file: a name without drive or
// directory that does not exist is looked for along its extension's list, and taken to be in the
// first listed directory when it exists nowhere. Later calls ask for the located name again.
uint32_t targetage(filenode* t);

// Forms in the name buffer the source name that rule r gives for target (name, dir), cut to 8.3
// or whole; false (the buffer emptied) when the name would not fit the buffer.
bool sourcename(const char* name, const char* dir, const rulenode* r, bool whole);

// The timestamp of the source that an implicit rule from source would use for the target
// (name, dir); the source's name is left in the name buffer.
uint32_t sourceage(const char* name, const char* dir, extnode* source);

// The timestamp of the source rule r finds for t, or 0; its name is left in the name buffer.
// The name is formed whole in the extended dialect, and the 8.3 name is tried second.
uint32_t ruleage(const filenode* t, const rulenode* r);

// Forms in the name buffer the whole source name that rule r gives t, as ruleage forms it first;
// false when r is not tried for t (a target directory that t's is not) or the name does not fit.
bool rulename(const filenode* t, const rulenode* r);

// The name for the file node of the source of t's rule r that was found as found (the name
// buffer after ruleage): the name the rule forms (whole, else cut to 8.3) when the makefile gave
// it a node, or when the file was found under it or, for a name without drive or directory,
// along its extension's list, where the node's own look-up finds it again; else found itself.
// Left in the name buffer.
void sourcenode(const filenode* t, const rulenode* r, const char* found);

// Whether the source name (of the extension ext) that a rule forms for a target can itself be
// made before the target is judged: it is the target of an explicit rule with commands, or a
// rule of ext, in the order of the search, finds an existing source for it as for a target with
// no <dir>. A file being made is none, nor one whose source is being made, so that two rules
// leading to each other make no cycle.
// Leaves the name buffer changed.
bool intermediate(const char* name, const extnode* ext);

}  // namespace dosmake
