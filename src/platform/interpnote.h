// The POSIX host's own files only: the mark that a program file of the command interpreter
// carries, a note among its headers, by which the make knows whom to hand its private channel.
#pragma once

#include <cstdint>

namespace dosmake {

// The note as it stands in the file: a note of the host's format, named "dosmake", of type
// INTERPNOTE, whose one word is the form of the channel that the interpreter takes.
struct interpnote {
  uint32_t namesize;
  uint32_t descsize;
  uint32_t type;
  char name[8];
  uint32_t form;
};

constexpr char INTERPNAME[8] = "dosmake";
constexpr uint32_t INTERPNOTE = 1;
// The channel of today: "DOSMAKE_CHANNEL=FD:PID", the line in, the directory out, on a stream
// socket. A channel of another form gets another number, so that an interpreter built for the
// old one is not handed the new.
constexpr uint32_t CHANNELFORM = 1;

}  // namespace dosmake
