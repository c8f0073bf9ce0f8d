# Built-in rules for the host's own tools, read before every makefile when installed beside
# dosmake (a builtins.mak in the current directory is read instead).
#
# The compilers are macros: a definition in the makefile, a -D option or the environment
# replaces them. CFLAGS, CXXFLAGS, LDFLAGS and LDLIBS are empty unless one of those gives them.
# Objects are named $*.obj, as the make expects them, not the compiler's own .o.

!if !$d(CC)
CC = cc
!endif
!if !$d(CXX)
CXX = c++
!endif

.c.obj:
	$(CC) $(CFLAGS) -c -o $*.obj $<

.cpp.obj:
	$(CXX) $(CXXFLAGS) -c -o $*.obj $<

.c.exe:
	$(CC) $(CFLAGS) $(LDFLAGS) -o $*.exe $< $(LDLIBS)

.cpp.exe:
	$(CXX) $(CXXFLAGS) $(LDFLAGS) -o $*.exe $< $(LDLIBS)
