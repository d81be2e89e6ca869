/* The parts of the C and C++ runtimes that the menu and the bridge link but
   never run, put together after all the other code of each program.

   The kernel maps a program's code in blocks around each page that runs
   (64 KiB at a time, more where the page cache holds larger folios), so a
   routine that never runs still stays resident when it lies between two
   that do. A static link lays the C library's parts out in the order they
   were pulled in, cold beside hot; placed together at the end, the cold
   ones are never mapped: the menu keeps about 250 KiB less resident, the
   bridge about as much while it waits for a command.

   Found by single-stepping both programs on their usual paths (the menu's
   draws, keys, editing, "Redo from start", a resized window, a command
   run and a failed one; the bridge's run, status line and wait for Enter),
   the children they start included until their exec, and taking the
   parts of 512 bytes or more that never ran. A string routine's versions
   for each kind of processor stay with the rest of the code when any of
   them runs: another processor picks another one. A part listed here that
   does run costs only memory, never a wrong result; the list is read only
   where the linker takes it (static GNU ld links; see CMakeLists.txt). */
SECTIONS
{
  .text.cold :
  {
    /* The dynamic loader's loading and lookup: a static program opens no
       shared object. */
    *libc.a:dl-addr.o(.text .text.*)
    *libc.a:dl-cache.o(.text .text.*)
    *libc.a:dl-close.o(.text .text.*)
    *libc.a:dl-deps.o(.text .text.*)
    *libc.a:dl-error.o(.text .text.*)
    *libc.a:dl-exception.o(.text .text.*)
    *libc.a:dl-init.o(.text .text.*)
    *libc.a:dl-libc.o(.text .text.*)
    *libc.a:dl-lookup-direct.o(.text .text.*)
    *libc.a:dl-minimal-malloc.o(.text .text.*)
    *libc.a:dl-misc.o(.text .text.*)
    *libc.a:dl-open.o(.text .text.*)
    *libc.a:dl-printf.o(.text .text.*)
    *libc.a:dl-profile.o(.text .text.*)
    *libc.a:dl-runtime.o(.text .text.*)
    *libc.a:dl-sort-maps.o(.text .text.*)
    *libc.a:dl-sym.o(.text .text.*)
    *libc.a:dl-sysdep.o(.text .text.*)
    *libc.a:dl-trampoline.o(.text .text.*)
    *libc.a:dl-version.o(.text .text.*)
    *libc.a:dlerror.o(.text .text.*)

    /* Character sets, wide characters and wide streams: both programs
       handle their bytes themselves. */
    *libc.a:gconv*.o(.text .text.*)
    *libc.a:iofwide.o(.text .text.*)
    *libc.a:mbrtowc.o(.text .text.*)
    *libc.a:mbsrtowcs_l.o(.text .text.*)
    *libc.a:vfwprintf-internal.o(.text .text.*)
    *libc.a:printf-parsewc.o(.text .text.*)
    *libc.a:wcrtomb.o(.text .text.*)
    *libc.a:wcsmbsload.o(.text .text.*)
    *libc.a:wcsrtombs.o(.text .text.*)
    *libc.a:wfileops.o(.text .text.*)
    *libc.a:wgenops.o(.text .text.*)
    *libc.a:wcschr-*.o(.text .text.*)
    *libc.a:wcslen-*.o(.text .text.*)
    *libc.a:wcsnlen-*.o(.text .text.*)
    *libc.a:wmemchr-*.o(.text .text.*)

    /* Locales and message catalogues: neither program sets a locale. */
    *libc.a:setlocale.o(.text .text.*)
    *libc.a:findlocale.o(.text .text.*)
    *libc.a:loadlocale.o(.text .text.*)
    *libc.a:loadarchive.o(.text .text.*)
    *libc.a:localealias.o(.text .text.*)
    *libc.a:l10nflist.o(.text .text.*)
    *libc.a:dcigettext.o(.text .text.*)
    *libc.a:finddomain.o(.text .text.*)
    *libc.a:loadmsgcat.o(.text .text.*)
    *libc.a:plural.o(.text .text.*)
    *libc.a:tsearch.o(.text .text.*)
    *libc.a:alt_digit.o(.text .text.*)
    *libc.a:era.o(.text .text.*)
    *libc.a:grouping.o(.text .text.*)

    /* Numbers read or written in floating point, and the long arithmetic
       behind them. */
    *libc.a:printf_fp.o(.text .text.*)
    *libc.a:printf_fphex.o(.text .text.*)
    *libc.a:printf-parsemb.o(.text .text.*)
    *libc.a:divrem.o(.text .text.*)
    *libc.a:mul.o(.text .text.*)
    *libc.a:mul_n.o(.text .text.*)
    *libc.a:strtod_l.o(.text .text.*)
    *libc.a:strtof_l.o(.text .text.*)
    *libc.a:strtold_l.o(.text .text.*)
    *libc.a:strtof128_l.o(.text .text.*)
    *libc.a:strtol_l.o(.text .text.*)
    *libc.a:strtoul_l.o(.text .text.*)
    *libc.a:vfscanf-internal.o(.text .text.*)
    *libgcc.a:addtf3.o(.text .text.*)
    *libgcc.a:letf2.o(.text .text.*)
    *libgcc.a:multf3.o(.text .text.*)

    /* Local time, for the bridge's log: written after the command ends. */
    *libc.a:tzset.o(.text .text.*)
    *libc.a:tzfile.o(.text .text.*)
    *libc.a:offtime.o(.text .text.*)
    *libc.a:mktime.o(.text .text.*)
    *libc.a:strftime_l.o(.text .text.*)

    /* String routines neither program calls, in every processor's
       version. */
    *libc.a:stpcpy-*.o(.text .text.*)
    *libc.a:stpncpy-*.o(.text .text.*)
    *libc.a:strcasecmp_l-*.o(.text .text.*)
    *libc.a:strncase_l-*.o(.text .text.*)
    *libc.a:strncat-*.o(.text .text.*)
    *libc.a:memmem.o(.text .text.*)

    /* Exceptions thrown and fatal ends: neither runs unless something has
       already gone wrong. */
    *libgcc_eh.a:unwind-dw2.o(.text .text.*)
    *libstdc++.a:eh_personality.o(.text .text.*)
    *libstdc++.a:functexcept.o(.text .text.*)
    *libstdc++.a:snprintf_lite.o(.text .text.*)
    *libstdc++.a:class_type_info.o(.text .text.*)
    *libstdc++.a:si_class_type_info.o(.text .text.*)
    *libstdc++.a:pbase_type_info.o(.text .text.*)
    *libc.a:libc_fatal.o(.text .text.*)
    *libc.a:fxprintf.o(.text .text.*)

    /* The rest the traces never reached. */
    *libc.a:faccessat.o(.text .text.*)
    *libc.a:getcwd.o(.text .text.*)
    *libc.a:getsysstats.o(.text .text.*)
    *libc.a:iogetdelim.o(.text .text.*)
    *libc.a:ioseekoff.o(.text .text.*)
    *libc.a:malloc-hugepages.o(.text .text.*)
    *libc.a:msort.o(.text .text.*)
    *libc.a:qsort.o(.text .text.*)
    *libc.a:profil.o(.text .text.*)
    *libc.a:pthread_rwlock_wrlock.o(.text .text.*)
    *libc.a:setenv.o(.text .text.*)
    *libc.a:tpp.o(.text .text.*)
    *libc.a:ttyname_r.o(.text .text.*)
  }
}
INSERT AFTER .text;
