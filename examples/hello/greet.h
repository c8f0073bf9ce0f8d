/* greet.h: the greeting, written once and shared by both sources. */
#ifndef GREET_H
#define GREET_H

void greet(const char* name);

#endif
