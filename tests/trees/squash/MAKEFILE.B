# squash, for the compiler of family B
MODEL=L
CC=ycc
LD=ylink
AR=ylib
CFLAGS=-nologo -A$(MODEL) -Oait -Gs -W3 -FPi87
LDFLAGS=/noi/e/st:0x1500/noe/far/packc

OBJ = pack.obj unpack.obj crc.obj
OBJP = -+pack.obj -+unpack.obj -+crc.obj

all: squash.lib sqtest.exe

.c.obj:
	$(CC) -c $(CFLAGS) $*.c

pack.obj: pack.c squash.h sqconf.h
unpack.obj: unpack.c squash.h sqconf.h
crc.obj: crc.c squash.h sqconf.h
sqtest.obj: sqtest.c squash.h sqconf.h

squash.lib: $(OBJ)
	-del squash.lib
	$(AR) squash $(OBJP);

sqtest.exe: sqtest.obj squash.lib
	$(LD) $(LDFLAGS) sqtest.obj,,,squash.lib;
