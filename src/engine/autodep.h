// The object-file dependency check: compares the files an object file records with the disk.
#pragma once

#include <cstdint>

namespace dosmake {

constexpr int RECBUFSIZE = 128;  // record header and up to 125 bytes of contents

// TIMEREBUILD when a file recorded in the object file changed, is missing, or has a name too
// long to look up; else 0 (also when the file is no object file or is cut short). An object
// file that does not start with a translator header (a host object) is judged by the records of
// BASE.dep beside it, where a name may run to 255 characters.
uint32_t autodepend(const char* objname);

// Reads the next record of an open object file into buf; its type (0x80 or 0x88), or 0.
int readrecord(int handle, unsigned char* buf);

}  // namespace dosmake
