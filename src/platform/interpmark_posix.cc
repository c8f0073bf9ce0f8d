// The command interpreter's mark on a POSIX host: a note in the program file's headers, which
// the make reads before it hands the interpreter its private channel. It is in the program whose
// main calls hostinterpreter, and in no other, since only that call links this file in.
#include "platform/host.h"
#include "platform/interpnote.h"

namespace dosmake {

namespace {

// A section named as a note is one to the assembler, and the linker puts it among the notes
// that the program headers list.
constexpr interpnote made() {
  interpnote n = {sizeof INTERPNAME, sizeof n.form, INTERPNOTE, {}, CHANNELFORM};
  for (unsigned i = 0; i < sizeof INTERPNAME; ++i) n.name[i] = INTERPNAME[i];
  return n;
}

[[gnu::section(".note.dosmake.interp"), gnu::used, gnu::aligned(4)]] const interpnote mark = made();

}  // namespace

void hostinterpreter() {}

}  // namespace dosmake
