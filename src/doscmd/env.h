// The interpreter's environment: the list received at start, changed by set, path and prompt,
// and handed to every program it runs.
#pragma once

namespace doscmd {

// Takes a copy of the environment list (ended by a null entry; null for none), in place of the
// table held before.
void envinit(char** envp);

// The value of NAME: an entry of exactly that name, else one that equals it ignoring case
// (DOS names variables in capitals); null when there is none.
const char* envget(const char* name);

// Sets NAME to value, replacing an entry of that name (ignoring case) in place; an empty value
// removes it. False when the table is full ("Out of environment space").
bool envset(const char* name, const char* value);

// The current list, ended by a null entry; valid until the next envset.
char** shellenv();

}  // namespace doscmd
