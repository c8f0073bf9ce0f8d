// Inline files while making: their names, writing them, the -n listing, and their removal.
#pragma once

#include <vector>

#include "graph/graph.h"

namespace dosmake {

// Chooses a name "dmNNNNNN.tmp" for each inline file of cmd, passing over names that exist,
// and unless listing (-n) creates each file exclusively and writes its content lines, each
// expanded as a command with the file-name macros of macroname and ended by CR LF. Returns
// cmd's text with each opener replaced by its file's name, ready for expansion. Ends the run
// with "Unable to create temporary file '%s'" when a file cannot be made or written.
const char* writeinline(cmdnode* cmd, const char* macroname, bool listing);

// Chooses the names of cmd's inline files as writeinline would, passing over names that exist,
// and writes nothing.
void passinline(cmdnode* cmd);

// Prints each content line of cmd's inline files, expanded, as "%s\n": the -n listing.
void listinline(cmdnode* cmd, const char* macroname);

// Removes the inline files written for the last command, tracing "removeinline(NAME)".
void removeinline();

// Removes the named "<<NAME" files that the run wrote and keeps no longer, tracing
// "removeinline(NAME)": the normal end of the run.
void removenamed();

// An inline file written for a command, held until the command is done with.
struct inlinefile {
  int slot;
  char name[13];
};

// Takes the inline files last written out of the runner's keeping into files, so that they
// stay while other commands are made ready; putinlines hands them back before their command
// runs, and removeinlines removes them.
void takeinlines(std::vector<inlinefile>* files);
void putinlines(std::vector<inlinefile>* files);
void removeinlines(std::vector<inlinefile>* files);

// Forgets the name counter and the files written, as at the start of a run.
void inlinereset();

}  // namespace dosmake
