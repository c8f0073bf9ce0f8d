// Status queries made ahead: while the makefiles are read, the files they name are handed to
// worker threads, which ask for their status from the start of the walk, beside it; the make's
// own status queries take those answers for as long as nothing the make did can have changed
// them.
#pragma once

#include <cstdint>

namespace dosmake {

// From now on the names given to aheadname are queried ahead, on a host that can. The workers
// start once a run has named enough files to pay for them (a small makefile starts none), twice
// as many for a long run, and wait for the walk. Once names are found in capitals only, each
// costing two queries, twice as many work.
void aheadstart();

// A file the run will probably ask the time of, by this DOS name, which must stay as it is for
// the rest of the run. Returns the ticket under which the answer is kept (for filetime; below
// 2^24), or 0 when the name is not queried ahead. Once the workers have found enough names
// without a directory in capitals only, the current directory's listing is read ahead as well
// (namereadahead): its names are mapped by letter case.
uint32_t aheadname(const char* dosname);

// A name the run will probably ask the time of that no file record keeps (the source an implicit
// rule will look for): copied, and queried ahead as aheadname's are. Its ticket, or 0.
uint32_t aheadguess(const char* dosname);

// For the host's name mapping.

// What a status query of a host path answered: 0 or the error number, and when the file
// exists, whether it is a regular file and its modification time (seconds since the epoch).
// The path is the DOS name with '\' turned into '/'; when that has no entry, it may be the same
// in capitals (capitals set): a tree copied from DOS media, named in lower case.
struct aheadanswer {
  int err;
  bool regular;
  int64_t mtime;
  bool capitals;
};

// The answer of the query made ahead under the ticket for exactly this name (the string given
// to aheadname, or one of the same text), when there is one that may be used; false when the
// caller must ask itself.
bool aheadtake(uint32_t ticket, const char* dosname, aheadanswer* out);

// The walk starts: the workers ask for the names given so far, and for those given later. None
// is asked for before, so that every change made before the walk started is seen. Nothing on a
// host that queries nothing ahead.
void aheadwalk();

// Something the make did may have changed files (a launch, a file made or removed, another
// current directory): every answer is dropped, the workers stop, and names given later are not
// queried ahead.
void aheaddrop();

// The least number of names that starts the workers, and how many there are; for tests.
void aheadtune(unsigned threshold, unsigned workers);

// Lets the workers go, as the start of the walk does, and waits until every name given so far has
// been asked for (at once without workers); for tests.
void aheadsettle();

}  // namespace dosmake
