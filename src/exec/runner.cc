// The command runner: expansion, the "@" and "-N" prefixes, echo, the refusals, the cut-off test
// and the deletion of a target whose command failed.
#include "exec/runner.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/diag.h"
#include "base/flags.h"
#include "exec/inlinefiles.h"
#include "exec/program.h"
#include "macros/dialect.h"
#include "macros/expand.h"
#include "platform/files.h"

namespace dosmake {

int32_t failures;

void runnerreset() {
  failures = 0;
}

namespace {

constexpr int ARGLIMIT = 127;  // the longest argument part a command may have
constexpr long MAXCUTOFF = 32767;

// The runner's own copy of the macro file name, which may stand in the name buffer that the
// expansion reuses. It holds the whole name: file-name macros see what splitpath would have seen.
char macroname[LINEMAX + 1];

char* skipblanks(char* p) {
  while (*p == ' ') p++;
  return p;
}

// The target whose commands run, for $** and $?.
struct depsof {
  filenode* node;
  const char* source;     // the file an implicit rule found, or null
  uint32_t age, srctime;  // the target's and the source's times before the rebuild
  const char* one;        // under the "&" prefix: the one name written for the list below
  char onelist;           // '*' for $**, '?' for $?
};

void writename(const char* s) {
  while (*s) outch(static_cast<unsigned char>(*s++));
}

// $**: the source an implicit rule found, then each dependency in list order, separated by
// single blanks, each as its <dir> before its name or else under its located name; the
// dependency that is the source is not repeated.
// The names of $** (or, newer, those of $?: the ones newer than the target), as writedeps says.
void writelist(const depsof* d, bool newer) {
  bool first = true;
  if (d->source && (!newer || d->srctime > d->age)) {
    writename(d->source);
    first = false;
  }
  if (!d->node) return;
  size_t dirlen = 0;
  for (depnode* l = d->node->depends; l; l = l->next) {
    const filenode* f = l->file;
    const char* name = *f->dir ? f->name : filename(f);
    if (newer && l->made <= d->age) continue;
    if (d->source) {
      dirlen = std::strlen(f->dir);
      if (std::strncmp(d->source, f->dir, dirlen) == 0 &&
          std::strcmp(d->source + dirlen, name) == 0)
        continue;
    }
    if (!first) outch(' ');
    first = false;
    writename(f->dir);
    writename(name);
  }
}

void writedeps(const void* arg) {
  const depsof* d = static_cast<const depsof*>(arg);
  if (d->one && d->onelist == '*')
    writename(d->one);
  else
    writelist(d, false);
}

// $?: the dependencies whose time, as make returned it, is newer than the target's, in list
// order (for an implicit rule the source first when it is newer), written as in $**.
void writenewer(const void* arg) {
  const depsof* d = static_cast<const depsof*>(arg);
  if (d->one && d->onelist == '?')
    writename(d->one);
  else
    writelist(d, true);
}

// The extended dialect's "&" among the prefixes of a stored command (in any order with "@",
// "-N" and "+"): the text without it goes to out and the result is the list it runs the command
// for, '?' or '*' (whichever of $? and $** the command names first; 0 for neither, when it runs
// once). -1 when the command has no "&".
int eachprefix(const char* text, std::string* out) {
  const char* p = text;
  while (*p == '@' || *p == '-' || *p == '+' || *p == ' ' || (*p >= '0' && *p <= '9')) p++;
  if (*p != '&') return -1;
  out->assign(text, static_cast<size_t>(p - text));
  out->append(p + 1);
  const char* q = std::strstr(out->c_str(), "$?");
  const char* s = std::strstr(out->c_str(), "$**");
  if (!q && !s) return 0;
  return !s || (q && q < s) ? '?' : '*';
}

// The names of the list ('?' or '*') of the target, each on its own.
std::vector<std::string> listnames(depsof* deps, int list) {
  takecapacity(1);
  clearline();
  writelist(deps, list == '?');
  std::vector<std::string> names;
  for (const char* p = linebuf; *p;) {
    while (*p == ' ') p++;
    const char* end = p;
    while (*end && *end != ' ') end++;
    if (end > p) names.emplace_back(p, end);
    p = end;
  }
  return names;
}

// Reads the prefixes "@", "-" with its cut-off, and a second "@":
// @-2 cmd, -2 @cmd and -2@cmd are all silent with a cut-off of 2.
char* readprefixes(char* p, bool* silent, int16_t* cutoff) {
  if (*p == '@') {
    p++;
    *silent = true;
  }
  if (*p == '-') {
    p++;
    if (*p >= '0' && *p <= '9') {
      // A cut-off beyond the 16-bit range means the same as no number: never fail.
      long value = 0;
      for (; *p >= '0' && *p <= '9'; p++)
        if (value <= MAXCUTOFF) value = value * 10 + (*p - '0');
      *cutoff = static_cast<int16_t>(value > MAXCUTOFF ? MAXCUTOFF : value);
    } else {
      *cutoff = MAXCUTOFF;
    }
    p = skipblanks(p);
  }
  if (*p == '@') {
    p++;
    *silent = true;
  }
  return p;
}

// Whether text holds "<", ">" or "|" outside double quotes.
bool redirects(const char* text) {
  bool quoted = false;
  for (; *text; ++text) {
    if (*text == '"')
      quoted = !quoted;
    else if (!quoted && (*text == '<' || *text == '>' || *text == '|'))
      return true;
  }
  return false;
}

}  // namespace

namespace {

// The command in buf read as runline reads it: its prefixes, the interpreter route it asks for,
// its program word and argument part, and the refusal it meets, if any.
void readline(char* buf, preparedcmd* c) {
  bool ext = extmaking() != 0;
  char* p = skipblanks(buf);
  c->silent = silentflag != 0;
  c->cutoff = 0;
  p = readprefixes(p, &c->silent, &c->cutoff);
  // The extended dialect's "+" sends the command to the interpreter; the prefixes may be read
  // again after it, so +@echo, @+echo, -+del and +-2 cmd all count.
  c->tointerp = false;
  while (ext && *skipblanks(p) == '+') {
    c->tointerp = true;
    p = readprefixes(skipblanks(skipblanks(p) + 1), &c->silent, &c->cutoff);
  }
  char* word = skipblanks(p);
  char* wordend = word;
  while (*wordend && *wordend != ' ') wordend++;
  char* args = skipblanks(wordend);
  c->refusal = nullptr;
  if (ext) {
    // Redirection and pipes are the interpreter's work, as is echo. for an empty line.
    if (redirects(word) || std::strncmp(word, "echo.", 5) == 0) c->tointerp = true;
  } else {
    if (std::strpbrk(args, "<>")) c->refusal = "Command line redirection not supported";
  }
  *wordend = 0;
  if (!c->refusal && !ext && std::strlen(args) > ARGLIMIT)
    c->refusal = "Command arguments too long";
  c->word = word;
  c->args = args;
}

// Runs the expanded command in the line buffer for its targets: the prefixes, the echo, the
// launch and the cut-off. A failed command deletes each target in turn and names them all in
// one line, then ends the run.
bool runline(const char* const* targets, int count, const bool* precious) {
  static char cut[LINEMAX + 1];
  std::memcpy(cut, linebuf, LINEMAX + 1);
  preparedcmd c;
  readline(cut, &c);
  if (!c.silent) message("\t%s\n", linebuf);
  if (c.refusal) fatal("%s", c.refusal);

  // Guarded until a failed target is deleted, so that no signal can end the run between the
  // command's end and the deletion.
  guardtargets(targets, count, precious);
  int code = runprogram(c.word.c_str(), c.args.c_str(), c.tointerp);
  if (traceflag) message("exit code = %d cutoff = %d\n", code, c.cutoff);
  removeinline();
  bool ok = code >= 0 && code <= c.cutoff;
  if (!ok) {
    failed(code, targets, count, precious);
    ++failures;
    if (!keepflag) endrun(1);
  }
  guardtarget(nullptr);
  // After the failed target's deletion, which names it as at the launch, and before anything
  // else is looked up.
  takeinterpdir();
  return ok;
}

// Takes the macro file name and the names of $@ and $** for the commands of one target.
void startnames(const char* macrofile, cmdnames* names) {
  size_t n = std::strlen(macrofile);
  if (n > LINEMAX) n = LINEMAX;
  std::memcpy(macroname, macrofile, n);
  macroname[n] = 0;
  setcmdnames(names);
}

// Expands one command and makes it ready for a job of a parallel build.
void prepareone(cmdnode* cmd, const char* text, std::vector<preparedcmd>* out) {
  if (cmd->inlines) text = writeinline(cmd, macroname, false);
  expandcommand(text, macroname);
  out->push_back(preparedline());
}

// Expands one command and prints (-n) or runs it.
bool runone(cmdnode* cmd, const char* text, const char* const* target, const bool* precious) {
  if (cmd->inlines) text = writeinline(cmd, macroname, noexecflag != 0);
  expandcommand(text, macroname);
  if (noexecflag) {
    message("\t%s\n", linebuf);
    if (cmd->inlines) listinline(cmd, macroname);
    return true;
  }
  return runline(target, 1, precious);
}

}  // namespace

bool runcommands(const char* macrofile, cmdnode* block, const char* target, filenode* node,
                 const char* source, uint32_t age, uint32_t srctime) {
  depsof deps{node, source, age, srctime, nullptr, 0};
  cmdnames names{target, writedeps, writenewer, &deps, source != nullptr};
  startnames(macrofile, &names);
  bool ext = extmaking() != 0;
  bool precious = node && isprecious(node);
  std::string each;
  bool ok = true;
  cmdnode* cmd = block;
  for (; cmd && ok; cmd = cmd->next) {
    int list = ext && !cmd->inlines ? eachprefix(cmd->text, &each) : -1;
    if (list < 0) {
      ok = runone(cmd, cmd->text, &target, &precious);
    } else if (list == 0) {
      ok = runone(cmd, each.c_str(), &target, &precious);
    } else {
      // "&": once for each name of the list, that name standing for the list.
      deps.onelist = static_cast<char>(list);
      for (const std::string& name : listnames(&deps, list)) {
        deps.one = name.c_str();
        ok = runone(cmd, each.c_str(), &target, &precious);
        if (!ok) break;
      }
      deps.one = nullptr;
    }
  }
  // Keeping going, the commands after a failed one are not run, but their inline files' names
  // are passed over as a parallel build, which writes them when it queues the block, uses them.
  for (; !ok && cmd; cmd = cmd->next)
    if (cmd->inlines) passinline(cmd);
  setcmdnames(nullptr);
  return ok;
}

void expandfor(const char* start, const char* end, const char* macrofile, const char* target,
               filenode* node, const char* source, uint32_t age, uint32_t srctime) {
  depsof deps{node, source, age, srctime, nullptr, 0};
  cmdnames names{target, writedeps, writenewer, &deps, true};
  startnames(macrofile, &names);
  expandpiece(start, end, macroname, true);
  setcmdnames(nullptr);
}

void failed(int code, const char* const* targets, int count, const bool* precious) {
  // A precious target is kept, and named in a line of its own after those deleted.
  int kept = 0;
  for (int i = 0; i < count; i++)
    if (precious[i])
      kept++;
    else
      fileremove(targets[i]);
  for (bool keeping : {false, true}) {
    if (keeping ? !kept : kept == count) continue;
    message(keeping ? "\n** error %d ** keeping " : "\n** error %d ** deleting ", code);
    bool first = true;
    for (int i = 0; i < count; i++) {
      if (precious[i] != keeping) continue;
      message(first ? "%s" : " %s", targets[i]);
      first = false;
    }
    message("\n");
  }
}

int preparecommands(const char* macrofile, cmdnode* block, const char* target, filenode* node,
                    const char* source, uint32_t age, uint32_t srctime,
                    std::vector<preparedcmd>* out) {
  depsof deps{node, source, age, srctime, nullptr, 0};
  cmdnames names{target, writedeps, writenewer, &deps, source != nullptr};
  startnames(macrofile, &names);
  bool ext = extmaking() != 0;
  std::string each;
  for (cmdnode* cmd = block; cmd && (out->empty() || !out->back().refusal); cmd = cmd->next) {
    int list = ext && !cmd->inlines ? eachprefix(cmd->text, &each) : -1;
    if (list < 0) {
      prepareone(cmd, cmd->text, out);
    } else if (list == 0) {
      prepareone(cmd, each.c_str(), out);
    } else {
      deps.onelist = static_cast<char>(list);
      for (const std::string& name : listnames(&deps, list)) {
        deps.one = name.c_str();
        prepareone(cmd, each.c_str(), out);
        if (out->back().refusal) break;
      }
      deps.one = nullptr;
    }
  }
  setcmdnames(nullptr);
  return !out->empty() && out->back().refusal ? static_cast<int>(out->size()) - 1 : -1;
}

preparedcmd preparedline() {
  preparedcmd c;
  static char cut[LINEMAX + 1];
  std::memcpy(cut, linebuf, LINEMAX + 1);
  readline(cut, &c);
  c.line = linebuf;
  takeinlines(&c.inlines);
  return c;
}

void refuse(const preparedcmd& c) {
  if (!c.silent) message("\t%s\n", c.line.c_str());
  fatal("%s", c.refusal);
}

bool runprepared(preparedcmd* c, const char* const* targets, int count, const bool* precious) {
  size_t n = c->line.size() < LINEMAX ? c->line.size() : LINEMAX;
  std::memcpy(linebuf, c->line.data(), n);
  linebuf[n] = 0;
  putinlines(&c->inlines);
  return runline(targets, count, precious);
}

bool runbatchline(const char* const* targets, int count, const bool* precious) {
  if (noexecflag) {
    message("\t%s\n", linebuf);
    return true;
  }
  return runline(targets, count, precious);
}

}  // namespace dosmake
