// Dot-directives of the extended dialect: rule lines such as ".autodepend", ".suffixes: .c .asm"
// and ".path.c = src;lib" that set how the run works instead of defining a rule.
#pragma once

namespace dosmake {

// Takes the expanded rule line in the line buffer when it is a dot-directive (its word compared
// ignoring case): carries it out (".autodepend" and ".noautodepend" set autodepread, ".suffixes"
// and ".path.EXT" record the order and a search list, ".precious" marks files, ".swap" and
// ".noswap" have no effect), or reports "Command syntax error", and
// returns 1. Returns 0 for any other line, which is then read as in the base dialect.
int dotdirective();

}  // namespace dosmake
