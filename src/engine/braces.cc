// Brace batching: the pending batch, its members' braced parts, and the joined command.
#include "engine/braces.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/diag.h"
#include "base/flags.h"
#include "exec/parallel.h"
#include "exec/runner.h"
#include "macros/dialect.h"
#include "macros/expand.h"

namespace dosmake {

namespace {

struct member {
  filenode* node;
  const char* target;  // the name of its file: deleted when the batch fails
  std::string source;  // the file the rule found, for a batch of one
  std::vector<std::string> groups;
  uint32_t age, srctime;  // of the target and the source before the rebuild, for $?
};

// The pending batch: its rule, the expanded text outside its groups, and its members.
struct batch {
  rulenode* rule = nullptr;
  std::vector<std::string> outside;
  std::vector<member> members;
  size_t length = 0;  // of the joined line
  std::unordered_set<std::string_view> targets;
};
batch pending;

// Expands the parts of rule r's command for t: the text outside the groups into outside, each
// group's content into groups, every part on its own.
void expandparts(const member& m, rulenode* r, std::vector<std::string>* outside,
                 std::vector<std::string>* groups) {
  filenode* t = m.node;
  const char* source = m.source.c_str();
  const char* p = r->commands->text;
  const char *open, *close;
  const char* target = filename(t);
  while (bracegroup(p, &open, &close)) {
    expandfor(p, open, source, target, t, source, m.age, m.srctime);
    outside->push_back(linebuf);
    expandfor(open + 1, close, source, target, t, source, m.age, m.srctime);
    groups->push_back(linebuf);
    p = close + 1;
  }
  expandfor(p, nullptr, source, target, t, source, m.age, m.srctime);
  outside->push_back(linebuf);
}

size_t sum(const std::vector<std::string>& parts) {
  size_t n = 0;
  for (const std::string& s : parts) n += s.size();
  return n;
}

}  // namespace

bool batchable(const rulenode* r) {
  const char *open, *close;
  return extmaking() && r->commands && !r->commands->next && !r->commands->inlines &&
         bracegroup(r->commands->text, &open, &close);
}

void batchadd(filenode* t, const char* source, rulenode* r, uint32_t age, uint32_t srctime) {
  member m{t, filename(t), source, {}, age, srctime};
  std::vector<std::string> outside;
  expandparts(m, r, &outside, &m.groups);
  // "cc -c -o $*.obj {$< }" never batches two targets: the outside names each one's object.
  bool joins = pending.rule == r && pending.outside == outside &&
               pending.length + sum(m.groups) <= static_cast<size_t>(LINEMAX);
  if (!joins) {
    runbatch();
    pending.rule = r;
    pending.outside = std::move(outside);
    pending.length = sum(pending.outside);
  }
  if (traceflag) message("batch(%s)\n", t->name);
  pending.length += sum(m.groups);
  pending.targets.insert(m.target);
  pending.members.push_back(std::move(m));
}

void runbatch() {
  if (!pending.rule) return;
  batch b = std::move(pending);
  pending = batch();
  if (traceflag) message("runbatch(%d)\n", static_cast<int>(b.members.size()));
  if (b.members.size() == 1) {
    member& m = b.members[0];
    if (jobcount)
      parblock(m.source.c_str(), b.rule->commands, m.target, m.node, m.source.c_str(), m.age,
               m.srctime);
    else
      m.node->broken = !runcommands(m.source.c_str(), b.rule->commands, m.target, m.node,
                                    m.source.c_str(), m.age, m.srctime);
    return;
  }
  // The outside text with each group replaced by every member's content of it, in batch order.
  clearline();
  takecapacity(1);
  for (size_t k = 0; k < b.outside.size(); k++) {
    for (char c : b.outside[k]) outch(static_cast<unsigned char>(c));
    if (k + 1 == b.outside.size()) break;
    for (const member& m : b.members)
      for (char c : m.groups[k]) outch(static_cast<unsigned char>(c));
  }
  std::vector<const char*> targets;
  std::unique_ptr<bool[]> precious(new bool[b.members.size()]);
  for (const member& m : b.members) {
    precious[targets.size()] = isprecious(m.node);
    targets.push_back(m.target);
  }
  if (jobcount) {
    std::vector<filenode*> nodes;
    for (const member& m : b.members) nodes.push_back(m.node);
    parbatch(targets.data(), nodes.data(), static_cast<int>(targets.size()));
    return;
  }
  if (!runbatchline(targets.data(), static_cast<int>(targets.size()), precious.get()))
    for (const member& m : b.members) m.node->broken = true;
}

void batchfor(const char* name) {
  if (!pending.rule || !pending.targets.count(name)) return;
  // The name asked about may stand in the name buffer (a rule's source name), which the batch's
  // commands are expanded through: the caller finds it there again afterwards.
  char kept[NAMEBUFSIZE];
  std::memcpy(kept, namebuf, NAMEBUFSIZE);
  runbatch();
  std::memcpy(namebuf, kept, NAMEBUFSIZE);
}

void bracesreset() {
  pending = batch();
}

}  // namespace dosmake
