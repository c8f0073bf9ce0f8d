// The DOS tool stand-ins end to end: DOS-style trees built from their unmodified makefiles by
// dosmake through the stand-ins, with the tools directory first on PATH and the names the
// makefiles call added by dostool add; each built program is run, and the files left looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

std::string toolsdir() {
  return bindir() + "/../libexec/dosmake/tools";
}

// A sandbox holding a copy of a tree of tests/trees, a directory of names (NAME ROLE pairs)
// added by dostool add, and a directory for the stand-ins' temporary files.
struct treebox {
  sandbox box;
  std::vector<std::string> env;
  treebox(const std::string& tree, const std::vector<std::pair<std::string, std::string>>& names) {
    if (!tree.empty()) box.shell("cp -R '" + std::string(DOSMAKE_TREES_DIR) + "/" + tree + "'/. .");
    box.shell("mkdir -p .names .tmp");
    for (const auto& [name, role] : names)
      box.shell("'" + program("dostool") + "' add -d .names " + name + " " + role);
    const char* path = std::getenv("PATH");
    env = {"PATH=" + box.dir() + "/.names:" + toolsdir() + ":" + (path ? path : "/usr/bin:/bin"),
           "TMPDIR=" + box.dir() + "/.tmp"};
  }
  result make(const std::vector<std::string>& args = {},
              const std::vector<std::string>& more = {}) {
    std::vector<std::string> e = env;
    e.insert(e.end(), more.begin(), more.end());
    return box.run(args, e);
  }
  // Nothing of the stand-ins' own is left: no temporary directory, no output under its
  // temporary name.
  void clean() {
    EXPECT_EQ(box.shell("ls -A .tmp"), "");
    EXPECT_EQ(box.shell("find . -name '~*'"), "");
  }
};

TEST(Dostool, TreeInCapitalsWithLibraryAndLinkResponseFiles) {
  treebox t("CALC", {{"xcc", "doscc"}, {"xlib", "doslib"}, {"xlink", "doslink"}});
  result got = t.make();
  const std::string flags = "-ml -O2 -w-pro -w-par -Iinc";
  EXPECT_EQ(got.out, SIGNON + memline() + "\txcc -c " + flags +
                         " -oobj\\main.obj src\\main.c\r\n"
                         "\txcc -c " +
                         flags +
                         " -oobj\\add.obj src\\add.c\r\n"
                         "\txcc -c " +
                         flags +
                         " -oobj\\mul.obj src\\mul.c\r\n"
                         "\txlib calc.lib /C @lib.rsp\r\n"
                         "\txlink /x /c @link.rsp\r\n"
                         "\txcc " +
                         flags + " -eztest src\\ztest.c calc.lib\r\n");
  EXPECT_EQ(got.status, 0);
  // The tree's own zlib.h wins over the system's, in both spellings of the include.
  EXPECT_EQ(t.box.shell("./calc.exe"), "calc 1.0: 2+3=5 2*3=6\n");
  EXPECT_EQ(t.box.shell("./ztest.exe"), "calc 1.0 passed\n");
  EXPECT_EQ(t.box.shell("ar t calc.lib"), "add.obj\nmul.obj\n");
  for (const char* name : {"OBJ/main.obj", "OBJ/main.dep", "calc.map", "ZTEST.obj"})
    EXPECT_TRUE(t.box.exists(name)) << name;
  t.clean();
  got = t.make();
  EXPECT_EQ(got.out, SIGNON + memline());
  got = t.make({"clean"});
  EXPECT_EQ(got.status, 0);
  EXPECT_FALSE(t.box.exists("calc.lib"));
  EXPECT_TRUE(t.box.exists("OBJ/README.TXT"));
}

TEST(Dostool, FamilyBTree) {
  treebox t("greet", {{"ycc", "doscc-b"}});
  result got = t.make();
  const std::string flags = "/nologo /AL /W3 /Ox /DNDEBUG /Iinclude";
  EXPECT_EQ(got.out, SIGNON + memline() + "\tycc /c " + flags +
                         " /Foobj\\ greet.c\r\n"
                         "\tycc -c " +
                         flags +
                         " words.c -o obj\\words.obj\r\n"
                         "\tycc /Fegreet obj\\greet.obj obj\\words.obj /link /NOE /STACK:8192\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(t.box.shell("./greet.exe"), "Hello, DOS!\n");
  EXPECT_FALSE(t.box.exists("greet.obj"));
  t.clean();
}

// A library tree of lower-case names with a makefile for each family, in the shapes of the
// field's library makefiles: an implicit rule compiling $*.c, the librarian adding glued
// commands (family A) or replacing in one line ended by ';' (family B), a link through the
// compiler with a library by file, and family B's linker with its long options glued.
TEST(Dostool, LibraryMakefilesOfBothFamilies) {
  treebox a("squash", {{"xcc", "doscc"}, {"xlib", "doslib"}});
  result got = a.make({"-fmakefile.a", "test"});
  const std::string fa = "\txcc -c -O2 -Z -ml -w-8004 ";
  EXPECT_EQ(got.out, SIGNON + memline() + fa + "sqtest.c\r\n" + fa + "pack.c\r\n" + fa +
                         "unpack.c\r\n" + fa + "crc.c\r\n" +
                         "\t-del squash_l.lib\r\nFile not found\r\n"
                         "\txlib squash_l +pack.obj+unpack.obj\r\n"
                         "\txlib squash_l +crc.obj\r\n"
                         "\txcc -ml -f- sqtest.obj squash_l.lib\r\n"
                         "\tsqtest\r\nsquash ok, crc 3400292671\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(a.box.shell("ar t squash_l.lib"), "pack.obj\nunpack.obj\ncrc.obj\n");
  a.clean();

  treebox b("squash", {{"ycc", "doscc-b"}, {"ylink", "doslink"}, {"ylib", "doslib"}});
  got = b.make({"-fmakefile.b"});
  const std::string fb = "\tycc -c -nologo -AL -Oait -Gs -W3 -FPi87 ";
  EXPECT_EQ(got.out, SIGNON + memline() + fb + "pack.c\r\n" + fb + "unpack.c\r\n" + fb +
                         "crc.c\r\n" +
                         "\t-del squash.lib\r\nFile not found\r\n"
                         "\tylib squash -+pack.obj -+unpack.obj -+crc.obj;\r\n" +
                         fb +
                         "sqtest.c\r\n"
                         "\tylink /noi/e/st:0x1500/noe/far/packc sqtest.obj,,,squash.lib;\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(b.box.shell("./sqtest.exe"), "squash ok, crc 3400292671\n");
  b.clean();
}

// A compiler named by a DOS path, added there; the source's host branch chosen by a setting.
// Without it the compile fails, and the make deletes the target.
TEST(Dostool, HostBranchByASetting) {
  treebox t("pick", {});
  t.box.shell("'" + program("dostool") + "' add -d c:/dev/bin zcc doscc");
  result got = t.make({}, {"DOSTOOL_CFLAGS=-fdiagnostics-plain-output"});
  EXPECT_EQ(got.out, SIGNON + memline() +
                         "\tc:\\dev\\bin\\zcc -mc -epick pick.c\r\n"
                         "pick.c:6:10: fatal error: dos.h: No such file or directory\n"
                         "compilation terminated.\n"
                         "\r\n** error 1 ** deleting pick.exe\r\n");
  EXPECT_EQ(got.status, 1);
  EXPECT_FALSE(t.box.exists("pick.obj"));
  got = t.make({}, {"DOSTOOL_CFLAGS=-DUNIX"});
  EXPECT_EQ(got.out, SIGNON + memline() + "\tc:\\dev\\bin\\zcc -mc -epick pick.c\r\n");
  EXPECT_EQ(t.box.shell("./pick.exe"), "built for a host\n");
  t.clean();
}

// Each role called by its own name from a makefile.
TEST(Dostool, EveryRoleByItsName) {
  treebox t("", {});
  t.box.write("a.c", "int a(void) { return 4; }\n");
  t.box.write("main.c", "int a(void);\nint main(void) { return a(); }\n");
  t.box.write("objs.rsp", "main.obj+\r\n\r\nprog\r\nnul\r\nmy\r\n");
  t.box.write("makefile",
              "prog.exe: main.obj my.lib\n\tdoslink @objs.rsp\n"
              "my.lib: a.obj\n\tdoslib my -+a.obj\n"
              ".c.obj:\n\tdoscc -c -ms $<\n"
              "crc.obj: crc.asm\n\tdosasm /mx crc.asm;\n");
  t.box.write("crc.asm", "; 16-bit\n");
  result got = t.make();
  EXPECT_EQ(got.out, SIGNON + memline() +
                         "\tdoscc -c -ms main.c\r\n\tdoscc -c -ms a.c\r\n"
                         "\tdoslib my -+a.obj\r\n\tdoslink @objs.rsp\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(t.box.shell("./prog.exe; echo $?"), "4\n");
  EXPECT_FALSE(t.box.exists("prog.map"));
  got = t.make({"crc.obj"});
  EXPECT_EQ(got.out, SIGNON + memline() +
                         "\tdosasm /mx crc.asm;\r\n"
                         "Fatal: 16-bit DOS assembly cannot be built on this host: crc.asm\r\n"
                         "\r\n** error 1 ** deleting crc.obj\r\n");
  EXPECT_EQ(got.status, 1);
  t.clean();
}

// The records a compile writes beside its object serve -a: a header changed since the compile
// rebuilds the object, which the makefile does not say depends on it.
TEST(Dostool, AutodependOnHostObjects) {
  treebox t("", {});
  t.box.write("INC/DEFS.H", "#define N 0\n", T0);
  t.box.write("main.c", "#include \"defs.h\"\nint main(void) { return N; }\n", T0);
  t.box.write("makefile", "main.obj: main.c\n\tdoscc -c -Iinc main.c\n");
  result got = t.make();
  EXPECT_EQ(got.out, SIGNON + memline() + "\tdoscc -c -Iinc main.c\r\n");
  ASSERT_TRUE(t.box.exists("main.dep"));
  got = t.make({"-a"});
  EXPECT_EQ(got.out, SIGNON + memline());
  t.box.settime("INC/DEFS.H", T1);
  got = t.make();
  EXPECT_EQ(got.out, SIGNON + memline());
  got = t.make({"-a"});
  EXPECT_EQ(got.out, SIGNON + memline() + "\tdoscc -c -Iinc main.c\r\n");
  EXPECT_EQ(got.status, 0);
  t.clean();
}

// The trace on standard error; the host tools' standard error joined to standard output unless
// a setting keeps it apart.
TEST(Dostool, TraceAndStandardError) {
  treebox t("", {});
  t.box.write("x.c", "int x;\n");
  t.box.write("bad.c", "int x = ;\n");
  std::string env;
  for (const std::string& e : t.env) env += "'" + e + "' ";
  const std::string held = " | sed 's|/[^ ]*/dostool-[A-Za-z0-9]\\{6\\}|$T|g'";
  EXPECT_EQ(t.box.shell("env " + env + "DOSTOOL_TRACE=1 doscc -c -ml -w-pro x.c 2>&1" + held),
            "dostool: dropped -ml (memory model)\n"
            "dostool: dropped -w-pro (warnings)\n"
            "dostool: run cc -c -x c x.c -o x.obj -fcommon "
            "-Wno-error=implicit-function-declaration -Wno-error=implicit-int "
            "-Wno-error=int-conversion -Wno-error=incompatible-pointer-types -MD -MF $T/d0\n");
  EXPECT_NE(t.box.shell("env " + env + "doscc -c bad.c 2>/dev/null").find("error"),
            std::string::npos);
  EXPECT_EQ(t.box.shell("env " + env + "DOSTOOL_STDERR=1 doscc -c bad.c 2>/dev/null; echo $?"),
            "1\n");
  EXPECT_FALSE(t.box.exists("bad.obj"));
  t.clean();
}

// The administrator: a name that hides a host command is added with a warning on standard
// error; the names listed with their roles; the help.
TEST(Dostool, AddWarnsOfAHiddenCommandAndListsNames) {
  treebox t("", {});
  t.box.shell("mkdir bin && printf '#!/bin/sh\\n' > bin/mytool && chmod +x bin/mytool");
  const std::string dostool = "'" + program("dostool") + "'";
  EXPECT_EQ(t.box.shell("PATH=\"$PWD/bin:$PATH\" " + dostool +
                        " add -d .names MYTOOL.EXE doscc 2>&1; echo $?"),
            "Warning: mytool hides the host command " + t.box.dir() + "/bin/mytool\r\n0\n");
  EXPECT_EQ(t.box.shell(dostool + " add -d .names xlib doslib; " + dostool + " names -d .names"),
            "mytool doscc\r\nxlib doslib\r\n");
  EXPECT_EQ(t.box.shell(dostool + " /? | head -1"),
            "dostool: stand-ins for DOS compilers, linkers and librarians, driving the host's "
            "tools\r\n");
  EXPECT_EQ(t.box.shell(dostool + " add cc doscc; echo $?"),
            "Fatal: The name cc cannot be added: it is a role or a host tool the stand-ins "
            "drive\r\n1\n");
}

// The host tool's own failures: its status passed on, a signal as 128 plus its number, and a
// stand-in never running itself as the host tool.
TEST(Dostool, HostToolFailures) {
  treebox t("", {});
  t.box.write("main.c", "int main(void) { return 0; }\n");
  t.box.write("makefile", "main.obj: main.c\n\tdoscc -c main.c\n");
  t.box.write("crash", "#!/bin/sh\nkill -SEGV $$\n");
  t.box.shell("chmod +x crash");
  result got = t.make({}, {"DOSTOOL_CC=" + t.box.dir() + "/crash"});
  EXPECT_EQ(got.out,
            SIGNON + memline() + "\tdoscc -c main.c\r\n\r\n** error 139 ** deleting main.obj\r\n");
  EXPECT_EQ(got.status, 1);
  got = t.make({}, {"DOSTOOL_CC=doscc"});
  EXPECT_EQ(got.out,
            SIGNON + memline() +
                "\tdoscc -c main.c\r\n"
                "Fatal: Unable to execute 'doscc'\r\n\r\n** error 1 ** deleting main.obj\r\n");
  EXPECT_FALSE(t.box.exists("main.obj"));
  // A copy of the program under a name of no role.
  t.box.shell("cp '" + program("dostool") + "' nothing");
  EXPECT_EQ(t.box.shell("./nothing -c main.c; echo $?"),
            "Fatal: No role for the name nothing: see dostool add\r\n1\n");
  t.clean();
}

}  // namespace
}  // namespace e2e
