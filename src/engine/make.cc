// The update engine: timestamps, the recursive make with its cycle check, the implicit-rule
// source search, and the big-stack entry used by the driver.
#include "engine/make.h"

#include <cstring>
#include <vector>

#include "base/diag.h"
#include "base/flags.h"
#include "engine/autodep.h"
#include "engine/braces.h"
#include "engine/locate.h"
#include "engine/times.h"
#include "exec/parallel.h"
#include "exec/runner.h"
#include "graph/paths.h"
#include "macros/dialect.h"
#include "macros/expand.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/files.h"
#include "platform/stack.h"

namespace dosmake {

namespace {

// The chain of targets being made, innermost first, kept in make's own frames so that a cycle
// can be named whole.
struct makeframe {
  filenode* file;
  makeframe* up;
};
makeframe* chain;

std::vector<filenode*> notmade;  // keeping going: the targets not made for a failure below

constexpr size_t CYCLESHOWN = 1000;  // beyond this many characters a chain is cut short

// Ends the run on reaching again the target t that is being made: "a -> b -> a".
[[noreturn]] void cycle(filenode* t) {
  // Turn the frames from the innermost up to t around, so that they read from t inwards.
  makeframe* from = nullptr;
  for (makeframe* f = chain; f;) {
    makeframe* up = f->up;
    f->up = from;
    from = f;
    if (f->file == t) break;
    f = up;
  }
  // Two names of up to a line each, the chain shown, and the arrows between.
  static char text[2 * LINEMAX + CYCLESHOWN + 16];
  size_t len = 0;
  for (makeframe* f = from; f; f = f->up) {
    const char* name = f->file->name;
    if (len && len + 4 + std::strlen(name) > CYCLESHOWN) {
      std::strcpy(text + len, " -> ...");
      len += 7;
      break;
    }
    if (len) std::strcpy(text + len, " -> "), len += 4;
    std::strcpy(text + len, name);
    len += std::strlen(name);
  }
  std::strcpy(text + len, " -> ");
  std::strcpy(text + len + 4, t->name);
  fatal("Dependency cycle: %s", text);
}

// The object-file check of an explicit or implicit rule: an up-to-date .obj target may still be
// out of date through a changed file that the object file records.
uint32_t objcheck(filenode* t, uint32_t newest, uint32_t age) {
  if ((autodepflag || autodepread) && newest <= age && t->ext &&
      std::strcmp(t->ext->name, "obj") == 0) {
    uint32_t rec = autodepend(filename(t));
    if (rec > newest) newest = rec;
  }
  return newest;
}

// Judges t by its implicit rule r, whose source (of the time src) is known by the name source.
uint32_t byrule(filenode* t, rulenode* r, const char* source, uint32_t src, uint32_t newest) {
  if (src > newest) newest = src;
  uint32_t age = targetage(t);
  if (traceflag) message("aging %s %lx ? %lx\n", t->name, age, newest);
  newest = objcheck(t, newest, age);
  if (newest > age) {
    if (traceflag) message("rebuilding %s\n", t->name);
    if (batchable(r)) {
      batchadd(t, source, r, age, src);
    } else {
      runbatch();
      if (jobcount) {
        parwaitdeps(t);
        parblock(source, r->commands, filename(t), t, source, age, src);
        return t->time ? t->time : (t->time = timenow());
      }
      if (!runcommands(source, r->commands, filename(t), t, source, age, src)) t->broken = true;
    }
    return t->time = timenow();
  }
  return t->time = age;
}

// A chain of implicit rules in the extended dialect: when the source named in source, which t's
// rule r forms, is an intermediate, it gets a file node of that name and is made, and true is
// returned with its time in src and the name its file is known by in source.
bool chainsource(filenode* t, const rulenode* r, char* source, uint32_t* src) {
  if (!intermediate(source, r->source)) return false;
  char* name = newstr(source);
  // In lower case before the trace shows it, as definefile keeps it.
  for (char* p = name; *p; ++p) *p = doslower(*p);
  if (traceflag) message("chain(%s, %s)\n", t->name, name);
  static char nodir[] = "";
  filenode* s = definefile(name, nodir);
  *src = make(s);
  // In a parallel build, t is judged once the job making the source has ended (a batch that
  // holds it is queued first).
  if (jobcount) {
    runbatch();
    if (s->time == TIMEPENDING) {
      parwait(s);
      *src = s->time;
    }
  }
  std::strcpy(source, filename(s));
  return true;
}

// The source of t's rule r exists as found: when it is an intermediate too, it is made before t
// is judged, so that a change of what it is made from reaches t.
void chainfound(filenode* t, const rulenode* r, char* found, uint32_t* src) {
  char name[NAMEBUFSIZE];
  sourcenode(t, r, found);
  std::strcpy(name, namebuf);
  if (chainsource(t, r, name, src)) std::strcpy(found, name);
}

// Judges t once the newest time of its dependencies is known, and answers t's time: a target
// with commands runs them when a dependency (or the object-file check) is newer; otherwise the
// first implicit rule whose source exists (or, extended, can be made) decides; failing both, the
// file's own time, a grouping target's newer than anything, or the fatal "don't know how to make
// it". Kept out of make so that the recursion does not carry this frame's buffer.
[[gnu::noinline]] uint32_t decide(filenode* t, uint32_t newest) {
  // The file is known by its located name from its first timestamp on: for the macros, the
  // object-file check and the deletion of a failed target alike.
  if (t->commands) {
    uint32_t age = targetage(t);
    // An existing directory is never rebuilt: its "md" rule runs only while it is missing.
    if (age == DIRTIME && extmaking() && isdirectory(filename(t))) return t->time = age;
    newest = objcheck(t, newest, age);
    if (newest > age) {
      runbatch();  // the commands of the run keep their order
      if (jobcount) {
        parwaitdeps(t);
        parblock(filename(t), t->commands, filename(t), t, nullptr, age, 0);
        return t->time ? t->time : (t->time = timenow());
      }
      if (!runcommands(filename(t), t->commands, filename(t), t, nullptr, age)) t->broken = true;
      return t->time = timenow();
    }
    return t->time = age;
  }

  if (t->ext) {
    char source[NAMEBUFSIZE];
    for (rulenode* r = firstrule(t->ext); r; r = nextrule(t->ext, r)) {
      uint32_t src = ruleage(t, r);
      if (!src) continue;
      // The first rule whose source exists decides, whatever its outcome.
      std::strcpy(source, namebuf);
      if (extmaking()) chainfound(t, r, source, &src);
      return byrule(t, r, source, src, newest);
    }
    // In the extended dialect the first rule whose source can be made from an existing file
    // decides next.
    if (extmaking()) {
      for (rulenode* r = firstrule(t->ext); r; r = nextrule(t->ext, r)) {
        if (!rulename(t, r)) continue;
        std::strcpy(source, namebuf);
        uint32_t src;
        if (chainsource(t, r, source, &src)) return byrule(t, r, source, src, newest);
      }
    }
  }

  uint32_t age = targetage(t);
  if (age) return t->time = age;
  // A grouping target: newer than anything, and judged afresh when reached again.
  if (t->depends) return timenow();
  fatal("'%s' does not exist - don't know how to make it", t->name);
}

uint32_t update(filenode* t);

// Whether t, whose dependencies' jobs are running, can be judged later, when a target that
// needs its time is judged, so that the walk goes on to its siblings meanwhile: a target of no
// commands and no implicit rule, whose judgement takes its own file's time (or newer than
// anything) and none of its dependencies'. Keeping going, the order of the targets not made
// needs every judgement in its place.
bool judgedlater(const filenode* t) {
  return jobcount && !t->commands && !t->ext && !keepflag;
}

// The time of the dependency d of the target being judged, once its job has ended, or, for a
// target judged later, once its own pending dependencies' jobs have ended and it is judged.
uint32_t settle(filenode* d) {
  if (!d->later) {
    parwait(d);
    // One judged meanwhile for another target, when grouping, is judged afresh, as when reached
    // again.
    return d->time ? d->time : update(d);
  }
  d->later = false;
  for (depnode* e = d->depends; e && e->file != d; e = e->next)
    if (e->made == TIMEPENDING) e->made = settle(e->file);
  d->time = 0;  // a grouping target is judged afresh when reached again
  return decide(d, 0);
}

struct makecall {
  filenode* target;
  uint32_t result;
};

bool onstack;  // the recursion is running on its own stack

void makeon(void* p) {
  makecall* c = static_cast<makecall*>(p);
  onstack = true;
  c->result = update(c->target);
  onstack = false;
}

// Room for the deepest chain we promise, with the frames that sanitized builds take.
constexpr unsigned long MAKESTACK = 1ul << 30;

}  // namespace

void makeend() {
  if (!keepflag) return;
  if (jobcount) parwaitall();
  for (filenode* t : notmade) message("'%s' not made because of an earlier failure\n", t->name);
  if (failures) endrun(1);
}

void makereset() {
  notmade.clear();
  chain = nullptr;
  onstack = false;
}

uint32_t make(filenode* target) {
  if (onstack) return update(target);
  makecall c{target, 0};
  runonstack(makeon, &c, MAKESTACK);
  return c.result;
}

namespace {

// make itself, from its trace line on.
uint32_t update(filenode* t) {
  // A chain deeper than the stack can hold ends the run as any other shortage of memory does.
  if (stackshort()) fatal("Not enough memory");
  if (traceflag) message("make(%s)\n", t->name);
  if (t->time) return t->time;
  if (t->making) cycle(t);
  t->making = true;
  makeframe frame{t, chain};
  chain = &frame;

  uint32_t newest = 0;
  if (t->depends) {
    bool pending = false;
    for (depnode* d = t->depends; d; d = d->next) {
      // A target that names itself: what follows that entry is neither made nor counted.
      if (d->file == t) break;
      uint32_t time = update(d->file);
      d->made = time;  // for $?
      if (time == TIMEPENDING) {
        pending = true;  // its time is taken once its job has ended
        continue;
      }
      if (time > newest) {
        if (traceflag) message("%s is newest\n", d->file->name);
        newest = time;
      }
    }
    // In a parallel build, the dependencies queued run side by side, and the target is judged
    // once they have ended.
    if (pending && judgedlater(t)) {
      chain = frame.up;
      t->making = false;
      t->later = true;
      return t->time = TIMEPENDING;
    }
    for (depnode* d = t->depends; pending && d && d->file != t; d = d->next) {
      if (d->made != TIMEPENDING) continue;
      d->made = settle(d->file);
      if (d->made > newest) {
        if (traceflag) message("%s is newest\n", d->file->name);
        newest = d->made;
      }
    }
  } else if (t->commands) {
    newest = timenow();
  }

  // Keeping going, a target that depends on one that failed is not made.
  if (keepflag) {
    for (depnode* d = t->depends; d && d->file != t; d = d->next) {
      if (!d->file->broken) continue;
      t->broken = true;
      notmade.push_back(t);
      chain = frame.up;
      t->making = false;
      return t->time = timenow();
    }
  }

  uint32_t result = decide(t, newest);
  chain = frame.up;
  t->making = false;
  return result;
}

}  // namespace

}  // namespace dosmake
