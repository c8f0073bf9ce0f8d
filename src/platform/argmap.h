// The words a host program receives: DOS names in its arguments handed over as host names.
#pragma once

namespace dosmake {

// Writes to out (size n) the word a host program is handed for an argument word written the DOS
// way. The word's path part is the whole word, or for "-X..." the text after its first '=' (else
// after "-X"), or for "@file" the text after the '@'. The path part is mapped as a DOS name
// when it holds a '\' or exists only ignoring letter case, and only when every component before
// its last exists as a directory: "-Iinc\sys" gives "-IINC/sys", "obj\main.obj" gives
// "OBJ/main.obj" for a missing main.obj, and "s/a\b/c/" stays. The text after '=' of an option
// word, and after "-X" for any X but 'I', 'L', 'o' and 'e', is mapped only when it holds a '\':
// "-Iinc" gives "-IINC", while "-DDEBUG" stays beside a directory "debug". Words starting with
// '/', with a drive letter or holding "://" stay as they are. False, with out untouched, when out
// is too small.
bool argword(const char* word, char* out, unsigned n);

// Maps the words of a line of text in place, as the words of a host program's arguments are
// mapped, unless the environment list received at start turns that off: for the names a program
// reads from a file it is handed. Words are split as the launch splits a command tail (a quote
// that begins a word groups and is not part of it, any other quote is); the blanks and quotes
// stay where they are: "a b\c.c" gives "a b/C.C", while -DP="inc\sys" stays.
void argline(char* line);

// Whether the environment list (ended by a null entry) turns the mapping off: DOSMAKE_ARGMAP=0.
bool argmapoff(char** env);

}  // namespace dosmake
