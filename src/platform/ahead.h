// Status queries made ahead: while the makefiles are read, the files they name are handed to
// worker threads, which ask for their status from the start of the walk, beside it; the make's
// own status queries take those answers for as long as nothing the make did can have changed
// them.
#pragma once

#include <cstdint>

namespace dosmake {

// From now on the names given to aheadname are queried ahead, on a host that can. The workers
// start once a run has named enough files to pay for them (a small makefile starts none), more
// for a longer run, and wait for the walk. Once names are found in capitals only, each
// costing two queries, twice as many work.
void aheadstart();

// A file the run will probably ask the time of, by this DOS name, which must stay where it is for
// the rest of the run (a name of the make's pool, which never moves): the workers ask for a copy,
// and filetime of this very string takes the answer while it holds the text copied, and of
// another string of the same text asked for about in the order the names were given. Once the
// workers have found enough names without a directory in capitals only, the current directory's
// listing is read ahead as well (namereadahead): its names are mapped by letter case.
void aheadname(const char* dosname);

// A name the run will probably ask the time of that no file record keeps (the source an implicit
// rule will look for): copied, and queried ahead as aheadname's are; filetime of any string of the
// same text takes the answer. Nothing when the same text was guessed before.
void aheadguess(const char* dosname);

// The walk starts: the workers ask for the names given so far, and for those given later. None
// is asked for before, so that every change made before the walk started is seen. Nothing on a
// host that queries nothing ahead.
void aheadwalk();

}  // namespace dosmake
