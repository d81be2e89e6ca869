# The DOS program in DOSBox, on FreeDOS under qemu and on FreeDOS on Bochs:
# the small DOS helpers the tests drive it with, the runs (one start of a
# machine for many sessions), and the tests that read what the runs left,
# the cross-check with the Unix program among them.
find_program(GNU_AS NAMES as REQUIRED)
find_program(GNU_LD NAMES ld REQUIRED)
find_program(DOSBOX NAMES dosbox)

set(DOS_HELPERS_SOURCE ${CMAKE_SOURCE_DIR}/tests/dos/helpers)
set(DOS_HELPERS_DIR ${CMAKE_BINARY_DIR}/dos/helpers)
set(DOS_HELPER_FILES "")
set(DOS_HELPER_PROGRAMS keyfeed scrdump standin sysstate keyecho resident
                        rough blocks notready poweroff arenas)
foreach(helper ${DOS_HELPER_PROGRAMS})
  string(TOUPPER ${helper}.COM output)
  set(output ${DOS_HELPERS_DIR}/${output})
  set(objects ${DOS_HELPERS_DIR}/${helper}.o ${DOS_HELPERS_DIR}/shared.o
              ${DOS_HELPERS_DIR}/system_state.o)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GNU_LD} -m elf_i386 -T ${DOS_HELPERS_SOURCE}/com.ld -e _start
            --oformat=binary -o ${output} ${objects}
    DEPENDS ${objects} ${DOS_HELPERS_SOURCE}/com.ld
    COMMENT "Linking the DOS helper ${output}"
    VERBATIM)
  list(APPEND DOS_HELPER_FILES ${output})
endforeach()
foreach(source ${DOS_HELPER_PROGRAMS} shared system_state)
  add_custom_command(
    OUTPUT ${DOS_HELPERS_DIR}/${source}.o
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_HELPERS_DIR}
    COMMAND ${GNU_AS} --32 -I ${DOS_HELPERS_SOURCE}
            -o ${DOS_HELPERS_DIR}/${source}.o ${DOS_HELPERS_SOURCE}/${source}.s
    DEPENDS ${DOS_HELPERS_SOURCE}/${source}.s
            ${DOS_HELPERS_SOURCE}/screen_copy.inc
            ${DOS_HELPERS_SOURCE}/system_state.inc
    COMMENT "Assembling the DOS helper ${source}.s"
    VERBATIM)
endforeach()
add_custom_target(dos_helpers ALL DEPENDS ${DOS_HELPER_FILES})

set(TDWARDEN_COM ${CMAKE_BINARY_DIR}/dos/TDWARDEN.COM CACHE FILEPATH
    "The DOS program the DOS tests run")
set(DOS_RUNS_DIR ${CMAKE_BINARY_DIR}/dos/runs)
# The FreeDOS boot floppy, beside the repository as CI has it; the variable
# TDWARDEN_FREEDOS_IMAGE names another when the tests run.
set(FREEDOS_FLOPPY ${PROJECT_SOURCE_DIR}/../shared/dos/freedos-boot.img)

add_library(dos_runs STATIC ${CMAKE_CURRENT_LIST_DIR}/dos_runs.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/drive_layout.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/screen_copy.cpp)
target_link_libraries(dos_runs PUBLIC test_support)

find_package(Threads REQUIRED)
add_executable(run_dos_sessions ${CMAKE_CURRENT_LIST_DIR}/run_dos_sessions.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/machine_start.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/freedos_disks.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/spawn.cpp)
target_link_libraries(run_dos_sessions PRIVATE dos_runs Threads::Threads)
add_dependencies(run_dos_sessions dos_helpers tdwarden_dos)

add_executable(dos_tests ${CMAKE_CURRENT_LIST_DIR}/dos_program_test.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/dos_results.cpp)
target_link_libraries(dos_tests PRIVATE dos_runs GTest::gtest GTest::gmock
                      GTest::gtest_main)
target_compile_definitions(dos_tests PRIVATE
  DOS_RUNS_DIR="${DOS_RUNS_DIR}"
  TDWARDEN_PATH="$<TARGET_FILE:tdwarden>"
  TDWARDEN_MAP="${CMAKE_BINARY_DIR}/tdwarden_dos.dos/tdwarden_dos.map")
add_dependencies(dos_tests tdwarden)

# A machine's runs are its tests' fixture; where the machine cannot be had
# (no FreeDOS image) the runs are skipped, and so are its tests. Each start
# ends as its batch ends; the bound is for a stuck one, and is wide: in a
# full `make test`, beside everything else, the FreeDOS runs took 41 s.
foreach(machine Dosbox Freedos Bochs)
  string(TOLOWER ${machine} name)
  add_test(NAME DosProgramRunsOn${machine}
           COMMAND run_dos_sessions ${name} ${TDWARDEN_COM} ${DOS_HELPERS_DIR}
                   ${DOS_RUNS_DIR} 120 ${FREEDOS_FLOPPY})
  set_tests_properties(DosProgramRunsOn${machine} PROPERTIES
                       FIXTURES_SETUP ${name}_runs TIMEOUT 200
                       SKIP_RETURN_CODE 77 LABELS dos)
  gtest_discover_tests(dos_tests TEST_FILTER "*/${name}" DISCOVERY_TIMEOUT 30
                       PROPERTIES LABELS dos FIXTURES_REQUIRED ${name}_runs
                                  TIMEOUT 60)
endforeach()

# The handlers DOSBox never calls itself (the critical-error handler, the
# divide trap, the memory requests on a damaged arena) are called directly
# by a small DOS program.
set(DOS_PLATFORM_DIR ${PROJECT_SOURCE_DIR}/src/platform/dos)
add_dos_program(dos_handlers_check OUTPUT ${CMAKE_BINARY_DIR}/dos/HANDLERS.COM
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/handlers/handlers_check.cpp
                        ${CMAKE_CURRENT_LIST_DIR}/handlers/handlers_call.S
                        ${DOS_PLATFORM_DIR}/start.S ${DOS_PLATFORM_DIR}/traps.S
                        ${DOS_PLATFORM_DIR}/system_state.cpp
                        ${DOS_PLATFORM_DIR}/dos_platform.cpp
                        ${DOS_PLATFORM_DIR}/text_screen.cpp
                        ${DOS_PLATFORM_DIR}/display_mode.cpp
                        ${DOS_PLATFORM_DIR}/runtime.cpp)
add_test(NAME DosHandlersDosBoxNeverCallsAnswerAsTheyMust
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/handlers/run
                 ${CMAKE_BINARY_DIR}/dos/HANDLERS.COM)
set_tests_properties(DosHandlersDosBoxNeverCallsAnswerAsTheyMust PROPERTIES
                     TIMEOUT 120 LABELS dos)
