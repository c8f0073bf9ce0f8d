// The POSIX host's own: the resolution of DOS names, for the host's files alone (as winname.h
// serves the Windows host). names_posix.cc keeps the cached listings of directories with their
// change notification, the probes of a name's spellings, the capitals rule, the known spellings
// and the listing read ahead; ahead_posix.cc makes status queries ahead; files_posix.cc does
// plain file work over the host names resolved here. Also the knobs that only the host and its
// tests turn.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace dosmake {

struct nameindex;

// The DOS name with '\' turned into '/'.
std::string slashed(const char* dosname);

// Resolves each component of a slashed name against the directory listings: an exact entry
// wins, else the first entry in byte order that equals it ignoring case. From the first
// component that matches nothing, the rest is kept as written.
std::string nameresolve(const std::string& path);

// stat of a DOS name: the name as written first, then its case-insensitive resolution, with the
// host name it came to in host (when given). With ahead set a query may be answered by the one
// made ahead of the name (aheadtake), of the name as written or (when that has no entry) of the
// name in capitals, which tells only whether it is a regular file and its modification time.
int namestat(const char* dosname, struct stat* st, std::string* host = nullptr, bool ahead = false);

// For "NAME.exe" with no such file: an executable regular file NAME, whose host name goes to host.
bool bareprogram(const char* dosname, std::string* host);

// Whether change notification may keep cached listings up to date between uses (on at the
// start); off, each listing is checked against its directory's time (namecachedrop). For tests
// of both ways.
void namenotify(bool on);

// Whether change notification starts late (off at the start, as for the tests; hoststart turns
// it on): a directory read before anything may have changed one (namecachedrop) is read without
// a watch, and its first use after such a change reads it again, now under a watch; one read
// later, or a large one, is watched from the start. A process that uses no listing again after a
// change then holds no watch, whose release at the end of the process would wait for the host to
// let go of it (some milliseconds): runs that launch nothing, and the interpreter's runs of one
// command, are short.
void namewatchlate(bool on);

// A name missing as written, in a directory that has no listing yet, is first looked for by the
// status queries of its spellings in other letter cases, in byte order: the first that exists
// is the entry the listing would give. A directory's queries are limited to one per 1024 bytes
// of its size (-1, at the start), or to the given number of queries a directory; once a name
// needs more than are left, or once a name was found there by its letter case, the directory
// is read. A large directory is thus read only when its names are looked for by letter case
// often enough to pay for the reading. For tests of both ways.
void nameprobes(long perdirectory);

// The listing of this directory (DOS name, "" for the current one) will probably be needed by
// the name mapping: it is read now on a thread of its own, as the mapping would read it, and its
// first use takes it, unless something that can change a directory (namecachedrop) comes first.
// Nothing when the directory has a listing already or one is being read ahead.
void namereadahead(const char* dosdir);

// What a status query made ahead of a host path answered: 0 or the error number, and when the
// file exists, whether it is a regular file and its modification time (seconds since the
// epoch). The path is the DOS name with '\' turned into '/'; when that has no entry, it may be
// the same in capitals (capitals set): a tree copied from DOS media, named in lower case.
struct aheadanswer {
  int err;
  bool regular;
  int64_t mtime;
  bool capitals;
};

// The answer of the query made ahead for this name (the string given to aheadname, or one of the
// text given to aheadguess), when there is one that may be used; false when the caller must ask
// itself.
bool aheadtake(const char* dosname, aheadanswer* out);

// Whether the workers could be shown a listing now: they work, and the walk has started.
bool aheadviewable();

// Shows the workers the current directory's listing, checked in this generation, kept up to
// date by change notification, on a file system that looks names up exactly: a name without a
// directory whose entry there is its spelling in capitals is then asked for in capitals alone,
// without the query of the name as written, which would fail. The index must not change while
// shown (aheadviewing tells; aheaddrop ends the showing).
void aheadview(const nameindex* names);
bool aheadviewing(const nameindex* names);

// Whether a worker has answered a name through the listing shown since aheadstart; for tests.
bool aheadviewused();

// Something the make did may have changed files (a launch, a file made or removed, another
// current directory): every answer is dropped, the workers stop, and names given later are not
// queried ahead (namecachedrop calls it).
void aheaddrop();

// The least number of names that starts the workers, and how many there are; for tests.
void aheadtune(unsigned threshold, unsigned workers);

// Lets the workers go, as the start of the walk does, and waits until every name given so far has
// been asked for (at once without workers); for tests.
void aheadsettle();

}  // namespace dosmake
