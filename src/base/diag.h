// Diagnostics and message output: the formatter, error/fatal with the error count, allocation.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace dosmake {

// Arguments of the formatter: %c, %d and %x take an int (only its low 16 bits count), %ld and
// %lx take an int32_t or uint32_t, %s a const char*. Any other conversion ends the format.
void message(const char* fmt, ...);
void vmessage(const char* fmt, va_list ap);

// Counts one error and writes "Error[ file][ line]: text\n"; the run goes on.
void error(const char* fmt, ...);

// Writes "Fatal[ file][ line]: text\n" and ends the run with status 1.
[[noreturn]] void fatal(const char* fmt, ...);

// Writes the line of fatal without ending the run: a job of a parallel build that meets a fatal
// error ends the run once the other jobs are done.
void fatalline(const char* fmt, ...);

// Ends the run with the status: through the end put in place by setrunend, else (and should that
// end return) the host's exit, which flushes the console. Every end of a run comes here.
[[noreturn]] void endrun(int status);

// Puts another end of the run in place (null: the host's exit again). A test's end may leave
// the run by other means than the process's end; it must not return.
using runend = void (*)(int status);
void setrunend(runend end);

// Puts in place what every end of the run does first (null: nothing), before its files go: it
// answers the status the run ends with. It is called once, and taken away before the call.
using runfinish = int (*)(int status);
void setrunfinish(runfinish finish);

extern int32_t errorcount;   // 32 bits, so that no count of errors wraps back to 0
extern const char* msgfile;  // the makefile being read, or null
extern int32_t lineno;       // its line counter, 0 when none is read; 32 bits for large makefiles

// Forgets the error count, the makefile position and the end put in place.
void diagreset();

// n fresh bytes that are never freed; fatal "Not enough memory" when the host refuses.
void* getmem(unsigned n);

// A copy of s in fresh memory from getmem.
char* newstr(const char* s);

}  // namespace dosmake
