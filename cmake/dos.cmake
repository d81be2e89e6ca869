# Building MS-DOS .COM programs with the machine's own g++: 16-bit real-mode
# output, freestanding, linked at 0100h by src/platform/dos/com.ld and cut to
# a flat image. Used for the menu itself and for the tests' small DOS helpers.
#
#   add_dos_program(<target> OUTPUT <path/NAME.COM> SOURCES <files...>
#                   [INCLUDES <dirs...>] [STACK <bytes>] [LIMIT <bytes>]
#                   [MEMORY_LIMIT <bytes>])
#
# Sources are C++ (.cpp) or assembly with the C preprocessor (.S). Every
# program needs an entry: src/platform/dos/start.S provides _start, which
# checks for a 386, zeroes .bss, sets the stack and calls dosMain(). LIMIT
# fails the build when the file grows past that many bytes, MEMORY_LIMIT
# when the memory it needs (program segment prefix, image, .bss and stack:
# what it keeps while a child runs) does. Built with link-time
# optimisation: the whole program is compiled as one at the link.

# The flags below are g++'s: a project built with another compiler still
# builds its DOS programs with the machine's g++.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(DOS_CXX ${CMAKE_CXX_COMPILER})
else()
  find_program(DOS_CXX NAMES g++ REQUIRED)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/core-flags.cmake)
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/src/platform/dos/com.ld)
# 16-bit code for a 386, for compiling and linking alike.
set(DOS_TARGET_FLAGS -m16 -march=i386)
# Every C++ and assembly file of a DOS program, and tests/dos/compile-core,
# compile with these. g++ -m16 takes itself for a 32-bit compiler and its
# headers ask for gnu/stubs-32.h, which a 64-bit system may lack: the empty
# one in dos-stubs/ stands in, since nothing of the C library is used.
set(DOS_CXX_FLAGS
    -std=c++20 ${DOS_TARGET_FLAGS} -Os -flto -ffreestanding ${CORE_CXX_FLAGS}
    -fno-pie -fno-asynchronous-unwind-tables -fno-threadsafe-statics
    -fno-stack-protector -ffunction-sections -fdata-sections
    --param=min-pagesize=0 -fno-tree-loop-distribute-patterns
    -Wall -Wextra -Werror
    -isystem ${CMAKE_CURRENT_LIST_DIR}/dos-stubs -I ${CMAKE_SOURCE_DIR}/src)
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)

function(add_dos_program target)
  cmake_parse_arguments(PARSE_ARGV 1 DOS "" "OUTPUT;STACK;LIMIT;MEMORY_LIMIT"
                        "SOURCES;INCLUDES")
  if(NOT DOS_STACK)
    set(DOS_STACK 4096)
  endif()
  set(objdir ${CMAKE_CURRENT_BINARY_DIR}/${target}.dos)
  file(MAKE_DIRECTORY ${objdir})
  set(includes "")
  foreach(dir ${DOS_INCLUDES})
    list(APPEND includes -I ${dir})
  endforeach()
  set(objects "")
  foreach(source ${DOS_SOURCES})
    get_filename_component(absolute ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
    string(MAKE_C_IDENTIFIER ${relative} stem)
    set(object ${objdir}/${stem}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${DOS_CXX} ${DOS_CXX_FLAGS} ${includes} -MD -MF ${object}.d
              -c ${absolute} -o ${object}
      DEPENDS ${absolute}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} for MS-DOS"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  get_filename_component(outdir ${DOS_OUTPUT} DIRECTORY)
  set(elf ${objdir}/${target}.elf)
  set(map ${objdir}/${target}.map)
  set(check "")
  if(DOS_LIMIT OR DOS_MEMORY_LIMIT)
    set(check COMMAND ${CMAKE_COMMAND} -DFILE=${DOS_OUTPUT} -DLIMIT=${DOS_LIMIT}
              -DMAP=${map} -DMEMORY_LIMIT=${DOS_MEMORY_LIMIT}
              -P ${CMAKE_SOURCE_DIR}/cmake/dos-size-limit.cmake)
  endif()
  add_custom_command(
    OUTPUT ${DOS_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${DOS_CXX} ${DOS_CXX_FLAGS} -nostdlib -no-pie -static
            -Wl,--nmagic,--gc-sections,--build-id=none,--no-warn-rwx-segments
            # Before the script, whose DEFINED(__stack_size) sees only
            # what came before it.
            -Wl,--defsym=__stack_size=${DOS_STACK}
            -Wl,-T,${DOS_LINKER_SCRIPT}
            -Wl,-Map,${map} -o ${elf} ${objects}
    COMMAND ${DOS_OBJCOPY} -O binary ${elf} ${DOS_OUTPUT}
    ${check}
    DEPENDS ${objects} ${DOS_LINKER_SCRIPT}
    COMMENT "Linking ${DOS_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${DOS_OUTPUT})
endfunction()
