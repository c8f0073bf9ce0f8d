# The end-to-end tests that do not run against the Windows programs under Wine, and why. Rows of
# the other tests that start a shell-script helper the test program does not stand in for are
# left out by the harness itself, which names each ("NOT RUN").
set(DOSMAKE_WINE_SKIPS
  # They build with the Linux host's C compiler, a program Wine cannot start from a makefile.
  Example.HelloBuildsRunsAndIsThenUpToDate
  Trees.BuiltForRealWithTheHostCompiler
  HostArgs.UpperCaseTreeBuildsWithTheHostCompiler
  Inline.LinksObjectsWithTheHostCompiler
  # The arguments of host programs are mapped from DOS names on a POSIX host only: a Windows
  # program takes DOS names as they are ("sub\main.c" stays).
  Making.ImplicitRulesAndFileNameMacros
  # The installation is the Linux one (bin/ with builtins.mak, man pages); the Windows programs
  # are packed as a zip instead.
  Install.RulesBesideTheInstalledPrograms
  # Their helpers are shell scripts that read the inline files or signal the make (Ctrl-C, a
  # SIGTERM): Wine cannot show a Ctrl-C (a console event sent headless does nothing, and under a
  # terminal the program ends with code 0), and Windows has no SIGTERM.
  Inline.SwitchOffReadsMakefileLines
  Inline.WrittenAndRemoved
  Inline.ASignalWhileTheMakeItselfRunsRemovesTheFile
  # They signal the make itself (SIGTERM, SIGHUP, SIGINT): under Wine the signal reaches the
  # Wine loader, not a Windows program, and Windows has no such signals.
  Signals.*
  # A time zone given in TZ: Wine takes the zone of the Linux host, not the program's TZ.
  Autodep.ARecordedSummerTimeMatches
  Making.FileTimesKeepTheirOrderAcrossSummerTime
  # Standard output closed by the shell: Wine does not start a program that way.
  Making.OutputThatCannotBeWrittenEndsNothing
  # "set" lists the environment strings Wine adds of its own (WINEPREFIX, SYSTEMROOT, ...), and
  # a row's relative TMPDIR is one Wine itself uses.
  Doscmd.CommandsThatTouchNoFiles
  Doscmd.TheCommandLine
  # The test program stands in for a helper as NAME.exe, which a listing shows.
  Doscmd.DirListings
  # "c:e.mak" is a file on drive C: on Windows, not a name in the current directory.
  Directives.IncludeSearch
  # The trace names the directory beside the program in its Windows form (Z:\...).
  Builtins.CurrentDirectoryFirstThenProgramDirectory
  # A full disk is /dev/full, a Linux device.
  Doscmd.CopyDeleteRename
  Doscmd.RedirectionOntoAFullDisk
  # A dangling symbolic link that a row's setup makes is no file to Wine: a rename onto its name
  # replaces it instead of being refused.
  Doscmd.NamesAndLinesRefused
  # Two names that differ only in letter case (Twin.c, and TWIN.C written by a command): Wine
  # folds letter case when a program opens a name, so the command writes Twin.c.
  Making.NamesResolveAfterCommandsChangedTheDirectory
)
