# Shared build settings and the helpers every module's CMakeLists uses.

set(VL_WARNINGS -Wall -Wextra -Wformat=2)

if(VL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VL_FUZZ)
  # Everything gets coverage for the fuzzers; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(vl_fuzzers)
endif()
if(VL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# vl_module_enabled(<folder> <out-var>): true when VL_MODULES is empty or names the folder.
function(vl_module_enabled folder out)
  if(NOT VL_MODULES)
    set(${out} ON PARENT_SCOPE)
  else()
    list(FIND VL_MODULES ${folder} idx)
    if(idx EQUAL -1)
      set(${out} OFF PARENT_SCOPE)
    else()
      set(${out} ON PARENT_SCOPE)
    endif()
  endif()
endfunction()

# vl_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose folder's parent is on the include path, so code says
# #include "osa/OSAThread.h" or "transport/rtp/RTPPacket.h".
function(vl_library target)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE_DIRS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_compile_options(${target} PRIVATE ${VL_WARNINGS})
  target_include_directories(${target} PUBLIC ${A_INCLUDE_DIRS})
  target_link_libraries(${target} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# vl_tests_not_built(<name> <reason> [LABELS ...]): in place of tests this
# configuration cannot build, one test <name>_NOT_BUILT that fails saying
# why (and a configure warning), so that no test disappears without a word.
function(vl_tests_not_built name reason)
  cmake_parse_arguments(A "" "" "LABELS" ${ARGN})
  message(WARNING "${name} is not built: ${reason}")
  add_test(NAME ${name}_NOT_BUILT COMMAND ${CMAKE_COMMAND} -E echo "${name} is not built: ${reason}")
  set_tests_properties(${name}_NOT_BUILT PROPERTIES FAIL_REGULAR_EXPRESSION "is not built")
  if(A_LABELS)
    set_tests_properties(${name}_NOT_BUILT PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# _vl_missing_targets(<out-var> <name>...): the names that are not targets of
# this configuration, joined with ", " (empty when all are).
function(_vl_missing_targets out)
  set(missing)
  foreach(t IN LISTS ARGN)
    if(NOT TARGET ${t})
      list(APPEND missing ${t})
    endif()
  endforeach()
  list(JOIN missing ", " missing_text)
  set(${out} "${missing_text}" PARENT_SCOPE)
endfunction()

# vl_add_subfolders([<folder>]): adds every folder right under <folder> (the
# current source folder by default) that has a CMakeLists.txt, in name
# order; a folder added later is found at the next build.
function(vl_add_subfolders)
  set(top ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 0)
    set(top ${ARGV0})
  endif()
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${top}/*)
  foreach(d IN LISTS dirs)
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# vl_program_stand_in(<path> <text>): in place of a program this configuration
# cannot build (a fuzzer, a benchmark), a script at the program's path that
# fails saying <text>, so that whoever runs the folder's programs (the fuzz
# run of scripts/test.sh) sees it fail rather than not find it.
function(vl_program_stand_in path text)
  get_filename_component(dir ${path} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${path} "#!/bin/sh\ncat >&2 <<'EOF'\n${text}\nEOF\nexit 1\n")
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                 WORLD_READ WORLD_EXECUTE)
endfunction()

# _vl_program_not_built(<name> <path> <reason> <sources>...): a fuzzer or
# benchmark this configuration cannot build: a target for the folder's
# settings (never built, as vl_test's) and the stand-in at <path>.
function(_vl_program_not_built name path reason)
  add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
  vl_program_stand_in(${path} "${name} is not built: ${reason}")
endfunction()

# vl_drop_program_stand_in(<path>): the program can be built again; its
# stand-in goes now, or the build would take the script, newer than the
# program's inputs, for a program that is up to date.
function(vl_drop_program_stand_in path)
  if(EXISTS ${path})
    file(READ ${path} head LIMIT 9 HEX)
    if(head STREQUAL "23212f62696e2f7368") # "#!/bin/sh"
      file(REMOVE ${path})
    endif()
  endif()
endfunction()

# Deferred to the end of the configure by vl_test: the programs a test runs
# are made in folders that may come after the test's (tools/).
function(_vl_test_check_programs name)
  foreach(program IN LISTS ARGN)
    if(NOT TARGET ${program})
      message(FATAL_ERROR "${name} runs the program ${program}, which this configuration does not make")
    endif()
  endforeach()
endfunction()

# vl_test(<name> SOURCES ... LIBS ... [NEEDS ...] [PROGRAMS MACRO=target ...]
#         [LABELS ...] [TIMEOUT s] [ENVIRONMENT ...])
# One GoogleTest binary, registered with CTest test by test. A folder may set
# VL_TEST_LABELS for every test in it and below (the "threaded" label puts a
# folder's tests into the ThreadSanitizer pass of scripts/test.sh).
# LIBS and NEEDS (targets the test needs without linking them) must all be
# targets of this configuration: when one is missing (a module left out of
# VL_MODULES, or a support library not made), the binary is left out of the
# build and <name>_NOT_BUILT stands for its tests, failing with the names of
# the missing targets. PROGRAMS gives the test the path of each program as
# the macro's value and builds the program first; a program that does not
# exist by the end of the configure stops it.
include(GoogleTest)
function(vl_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;NEEDS;PROGRAMS;LABELS;ENVIRONMENT" ${ARGN})
  list(APPEND A_LABELS ${VL_TEST_LABELS})
  list(REMOVE_DUPLICATES A_LABELS)
  _vl_missing_targets(missing_text ${A_LIBS} ${A_NEEDS})
  if(missing_text)
    # A target of its own still, so that the folder's settings for it apply;
    # it is never built.
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
    vl_tests_not_built(${name} "this configuration makes no ${missing_text}" LABELS ${A_LABELS})
    return()
  endif()
  if(VL_TSAN AND NOT "threaded" IN_LIST A_LABELS)
    # The ThreadSanitizer pass runs only the threaded tests: the others are
    # left out of its build (their tests stand as *_NOT_BUILT, unlabelled).
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  else()
    add_executable(${name} ${A_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${VL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set(programs)
  foreach(p IN LISTS A_PROGRAMS)
    string(REPLACE "=" ";" pair "${p}")
    list(GET pair 0 macro)
    list(GET pair 1 program)
    target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${program}>")
    add_dependencies(${name} ${program})
    list(APPEND programs ${program})
  endforeach()
  if(programs)
    # DEFER reads variables when the call runs: the values are written in now.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _vl_test_check_programs [[${name}]] ${programs})")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${A_TIMEOUT})
  if(A_LABELS)
    # gtest_discover_tests flattens a list value: a second label would become
    # a property name, and the test would silently lose it.
    list(LENGTH A_LABELS label_count)
    if(label_count GREATER 1)
      message(FATAL_ERROR "vl_test(${name}): one label only, not '${A_LABELS}'")
    endif()
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  if(A_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${A_ENVIRONMENT}")
  endif()
  if(VL_SANITIZE OR VL_FUZZ)
    # Leaks of system libraries we cannot mend (tests/lsan.supp says which);
    # a property of its own, as gtest_discover_tests passes one value each.
    list(APPEND props ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# vl_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target (VL_FUZZ builds
# only), made as fuzzers/<name>. When one of LIBS is not a target of this
# configuration, fuzzers/<name> is a script that fails naming the missing
# targets (and the configure warns): the fuzz run reports it as failed.
function(vl_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  set(path ${CMAKE_BINARY_DIR}/fuzzers/${name})
  _vl_missing_targets(missing_text ${A_LIBS})
  if(missing_text)
    message(WARNING "${name} is not built: this configuration makes no ${missing_text}")
    _vl_program_not_built(${name} ${path} "this configuration makes no ${missing_text}" ${A_SOURCES})
    return()
  endif()
  vl_drop_program_stand_in(${path})
  add_executable(${name} ${A_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  add_dependencies(vl_fuzzers ${name})
endfunction()
