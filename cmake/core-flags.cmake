# The core (menu/ and services/) also builds for MS-DOS real mode, so it uses
# no exceptions and no RTTI, in every build of it: the program's, the DOS
# program's and the fuzz targets'.
set(CORE_CXX_FLAGS -fno-exceptions -fno-rtti)
# On the host, unwind tables stay, so that a test's fake can end the program
# by throwing through the core.
set(CORE_HOST_CXX_FLAGS ${CORE_CXX_FLAGS} -fasynchronous-unwind-tables)
