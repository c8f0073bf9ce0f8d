// The dependency graph: files, extensions, implicit rules and the order they are tried in,
// dependency links, command lines.
#pragma once

#include <cstdint>

namespace dosmake {

struct inlinenode;

struct cmdnode {
  cmdnode* next;
  const char* text;               // the command as read, unexpanded, leading blanks removed
  inlinenode* inlines = nullptr;  // the inline files the command opens, in order
};

// An inline file: the "&&X" (or "<<NAME") at offset in its command's text stands for a file
// that holds the content lines (each expanded as a command when the command runs).
struct inlinenode {
  inlinenode* next;
  char delim;        // the X of "&&X"; '<' for "<<NAME"
  unsigned offset;   // where the opener stands in the command's text
  unsigned span;     // the opener's length: 3 for "&&X", 2 and the name part's for "<<NAME"
  const char* name;  // the name part of "<<NAME", unexpanded ("" for "<<"); null for "&&X"
  bool keep;         // "<<" closed by "<< KEEP": the named file stays
  int32_t line;      // the line at which the opening command line ended
  cmdnode* content;  // the content lines, unexpanded, as read
  unsigned count;    // the number of content lines
};

struct extnode;

struct depnode {
  depnode* next;
  struct filenode* file;
  depnode* last = nullptr;    // on the first link of a list: the list's last link
  unsigned length = 0;        // on the first link of a list: the number of links
  filenode* owner = nullptr;  // on the first link of a list: the target that made it
  uint32_t made = 0;          // the time make last returned for the file through this link
};

struct filenode {
  const char* name;  // lower-cased
  const char* dir;   // "<dir>" of a dependency word, or ""
  cmdnode* commands;
  filenode* next;
  depnode* depends;
  extnode* ext;
  uint32_t time;        // 0 until the update engine has established it
  bool making;          // on the chain of targets being made, to catch cycles
  bool broken;          // keeping going: its command failed, or one of a dependency did
  bool later;           // a parallel build: pending, judged once its dependencies' jobs end
  filenode* samename;   // the next record of the same name (with another dir)
  const char* located;  // the name its file is known by, once located; null before
};

struct rulenode {
  rulenode* next;
  extnode* source;
  cmdnode* commands;
  const char* dir;  // the directory of a rule {dir}.c.obj: (possibly ""); null for .c.obj:
  const char* tdir =
      nullptr;  // the target directory of a rule .c{dir}.obj: (possibly ""); null: none
};

struct extnode {
  const char* name;  // without the '.', lower-cased
  extnode* next;
  rulenode* rules;
};

// Forgets every record and the order of the rule search, and empties the indexes (the records'
// memory stays in the pool).
void graphreset();

// The head of the file list: the first file node ever created, or null.
filenode* firstfile();

// The file node for name and dir, found or created. Lower-cases both strings in place.
filenode* definefile(char* name, char* dir);

// The extension node for name, found or created. Lower-cases name in place.
extnode* defineextension(char* name);

// The implicit rule from source to target extension, found or created. A path rule gives its
// directory: one rule is kept per pair of source and directory.
// A target directory (.c{obj}.obj:) gives a rule of its own too.
rulenode* defineedepend(extnode* target, extnode* source, const char* dir = nullptr,
                        const char* tdir = nullptr);

// Links the file (name, dir) as a dependency of target unless it is linked already.
void adddepend(filenode* target, char* name, char* dir);

// Links file as a dependency of target unless it is linked already.
void linkdepend(filenode* target, filenode* file);

// Gives target a dependency list of its own: a list it shares with the other targets of a rule
// line is copied for it first, so that what is added to it later is added to target alone.
void ownlist(filenode* target);

// The name t's file is known by: the located name, or the name as written before it is located.
const char* filename(const filenode* t);

// Records the file (name, dir) as precious, lower-casing both in place: its target is never
// deleted by a failed or interrupted command. Creates no file node.
void markprecious(char* name, char* dir);

// Whether a file node of that name (compared ignoring case) exists.
bool isfilenode(const char* name);

// The first file node of that name (compared ignoring case), or null. Creates nothing.
filenode* findfile(const char* name);

// Whether t's name and dir equal a pair recorded as precious.
bool isprecious(const filenode* t);

// A new command line after previous (which may be null).
cmdnode* addcommand(cmdnode* previous, const char* text);

// Replaces the order of the implicit-rule search (.suffixes) with the extensions of value,
// separated by blanks, each with or without its "."; an empty value removes the order.
void setsuffixes(const char* value);

// The first rule of ext to try, in the order of the search: the rules whose source extension
// the order lists, in its order, then the others, each group in order of definition.
rulenode* firstrule(const extnode* ext);

// The rule to try after r, or null.
rulenode* nextrule(const extnode* ext, const rulenode* r);

}  // namespace dosmake
