# The DOS program in DOSBox: the small DOS helpers the tests drive it with,
# the runs (one start of DOSBox for many sessions), and the tests that read
# what the runs left, the cross-check with the Unix program among them.
find_program(GNU_AS NAMES as REQUIRED)
find_program(GNU_LD NAMES ld REQUIRED)
find_program(DOSBOX NAMES dosbox)

set(DOS_HELPERS_SOURCE ${CMAKE_SOURCE_DIR}/tests/dos/helpers)
set(DOS_HELPERS_DIR ${CMAKE_BINARY_DIR}/dos/helpers)
set(DOS_HELPER_FILES "")
foreach(helper keyfeed scrdump standin sysstate keyecho resident)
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
foreach(source keyfeed scrdump standin sysstate keyecho resident
               shared system_state)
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
    "The DOS program the DOSBox tests run")
set(DOS_RUNS_DIR ${CMAKE_BINARY_DIR}/dos/runs)

add_library(dosbox_runs STATIC tests/dos/dosbox_runs.cpp
                               tests/dos/screen_copy.cpp)
target_include_directories(dosbox_runs PUBLIC tests)
target_link_libraries(dosbox_runs PUBLIC test_support)

add_executable(run_in_dosbox tests/dos/run_in_dosbox.cpp)
target_link_libraries(run_in_dosbox PRIVATE dosbox_runs)
add_dependencies(run_in_dosbox dos_helpers tdwarden_dos)

add_test(NAME DosProgramRunsInDosbox
         COMMAND run_in_dosbox ${TDWARDEN_COM} ${DOS_HELPERS_DIR}
                 ${DOS_RUNS_DIR} 60)
set_tests_properties(DosProgramRunsInDosbox PROPERTIES
                     FIXTURES_SETUP dosbox_runs TIMEOUT 120)

add_executable(dos_tests tests/dos/dos_program_test.cpp tests/support/main.cpp)
target_link_libraries(dos_tests PRIVATE dosbox_runs GTest::gtest GTest::gmock)
target_compile_definitions(dos_tests PRIVATE
  DOS_RUNS_DIR="${DOS_RUNS_DIR}"
  TDWARDEN_PATH="$<TARGET_FILE:tdwarden>")
add_dependencies(dos_tests tdwarden)
gtest_discover_tests(dos_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES FIXTURES_REQUIRED dosbox_runs TIMEOUT 60)
