# The end-to-end tests that do not run against the Windows programs under Wine, and why. Single
# rows that need a POSIX host say so themselves (the row's "posix" field): the harness names
# each under Wine instead of running it.
set(DOSMAKE_WINE_SKIPS
  # They build with the Linux host's C compiler, a program Wine cannot start from a makefile.
  Example.HelloBuildsRunsAndIsThenUpToDate
  Trees.BuiltForRealWithTheHostCompiler
  HostArgs.UpperCaseTreeBuildsWithTheHostCompiler
  Inline.LinksObjectsWithTheHostCompiler
  # The installation is the Linux one (bin/ with builtins.mak, man pages); the Windows programs
  # are packed as a zip instead.
  Install.RulesBesideTheInstalledPrograms
  # The DOS tool stand-ins are not built for Windows yet.
  Dostool.*
  Autodep.TheCompilerStandInsRecordsDecide
  # A signal reaches the make while it writes its own output: Windows has no signals, and under
  # Wine a signal reaches the Wine loader, not the Windows program.
  Inline.ASignalWhileTheMakeItselfRunsRemovesTheFile
  # They signal the make itself (SIGTERM, SIGHUP, SIGINT), for the same reason.
  Signals.*
  # Parallel builds with the Linux host's C compiler.
  Parallel.TheExampleBuildsAsInTheSequentialBuild
  Parallel.AFlatProjectBuiltByTheHostCompiler
  # Ctrl-C and SIGTERM reach the make and its programs as POSIX signals; under Wine a console
  # event cannot be raised without a console (the make's handler for it is not shown here).
  Parallel.ASignalWithThreeJobsRunning
  Parallel.ASignalWhileTheLastBlockRunsAfterTheWalk
  # The job server: the Windows programs neither take nor serve tokens, and GNU make and the
  # compile daemons of the distributed build are the Linux host's programs.
  JobServer.*
  Distributed.*
  # A time zone given in TZ: Wine takes the zone of the Linux host, not the program's TZ.
  Autodep.ARecordedSummerTimeMatches
  Making.FileTimesKeepTheirOrderAcrossSummerTime
  # Standard output closed by the shell, or a reader of it that goes away: Wine does not start a
  # program that way.
  Making.OutputThatCannotBeWrittenEndsNothing
  # The makefile is a named pipe, which the Windows programs cannot open under Wine.
  Making.ChangesMadeWhileTheMakefileIsReadAreSeen
  # A full disk is /dev/full, a Linux device, reached by the shell's redirection.
  Doscmd.RedirectionOntoAFullDisk
)
