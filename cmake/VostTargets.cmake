# Helpers that keep every subsystem folder's build file to one line.
#
# A subsystem library is every .cpp/.h file directly in its folder; headers are
# included by folder name ("foundation/String.h") from the engine root. A
# library outside engine/ (the platform layer, the game) names its own include
# root with ROOT, searched besides the engine root.
#
# Every library states its layer (LAYER n): it may depend only on libraries of
# lower layers. The test command's layering check (cmake/CheckLayers.py) reads
# the layers and DEPENDS lists from the build files and compares them with the
# README's layout table.

# The .cpp/.h files of the current folder; with RECURSE also those of its
# sub-folders, except a sub-folder with a build file of its own (a program, a
# nested target) and everything below it.
function(vost_collect_sources out recurse)
  if(NOT recurse)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    set(${out} ${found} PARENT_SCOPE)
    return()
  endif()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  file(GLOB_RECURSE builds CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(build ${builds})
    get_filename_component(nested "${build}" DIRECTORY)
    list(FILTER found EXCLUDE REGEX "^${nested}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The engine's, the platform's and the game's libraries compiled eight files
# to a translation unit, as the test programs are: what CI builds once from
# nothing. Off (the default), every file is compiled on its own, which is
# quicker to rebuild after editing one file. A file whose file-local helpers
# share a name with another file of its batch is listed in its library's
# VOST_<LIBRARY>_UNBATCHED and compiled alone. Such a clash stops the
# compile of a batch (Unity/unity_N_cxx.cxx.o) with "redefinition of
# '... vost::{anonymous}::NAME'", its note "previously defined here" naming
# the other file, or with "call of overloaded 'NAME(...)' is ambiguous"; list
# the file the error is in. A new file shifts the batches after it, so the
# clash can name files that did not change.
option(VOST_UNITY_LIBRARIES "Compile the libraries in batches of files" OFF)

function(vost_add_library name)
  cmake_parse_arguments(ARG "RECURSE" "ROOT;LAYER" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  if(NOT ARG_LAYER MATCHES "^[0-9]+$")
    message(FATAL_ERROR "vost_add_library(${name}): state the library's layer, LAYER n")
  endif()
  vost_collect_sources(sources "${ARG_RECURSE}")
  add_library(vost_${name} STATIC ${sources})
  target_include_directories(vost_${name} PUBLIC "${PROJECT_SOURCE_DIR}/engine" ${ARG_ROOT})
  target_link_libraries(vost_${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  if(VOST_UNITY_LIBRARIES)
    set_target_properties(vost_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # As in the batched test programs: a class with a base in an anonymous
    # namespace is wrongly reported once its file is included by a batch.
    target_compile_options(vost_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  add_library(vost::${name} ALIAS vost_${name})
endfunction()

# What every test runs with. Whatever opens OpenAL (the Linux platform does)
# plays on its null driver: tests never reach the machine's sound output. The
# programs a test starts (tools, the game) report a failed undefined-behaviour
# check of the sanitised build with its stack (CMakeLists.txt), and their leak
# check skips the dynamic TLS the sanitizer cannot size, as the test programs'
# does (tests/common/TestMain.cpp).
set(VOST_TEST_ENVIRONMENT "ALSOFT_DRIVERS=null" "ASAN_OPTIONS=handle_sigill=1:intercept_tls_get_addr=0")

# The .cpp/.h files of the named sub-folders of the current folder and of
# everything below them.
function(vost_collect_folders out)
  set(found)
  foreach(folder ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
         "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
    list(APPEND found ${files})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Test programs whose sources are compiled a few at a time in one
# translation unit (UNITY below): the files of a test program include the
# same heavy headers, which a batch parses once. Off, every file is compiled
# on its own (quicker to rebuild after editing one file).
option(VOST_UNITY_TESTS "Compile the test programs marked UNITY in batches of files" ON)

# One test program per folder under tests/, named after the folder. A folder
# too large for one program makes several: FOLDERS names the sub-folders one
# program takes (with everything below them), EXCEPT those a RECURSE program
# leaves to the others. UNITY compiles the program's files in batches.
function(vost_add_test_suite name)
  cmake_parse_arguments(ARG "RECURSE;UNITY" "" "DEPENDS;ALONE;FOLDERS;EXCEPT" ${ARGN})
  if(ARG_FOLDERS)
    vost_collect_folders(sources ${ARG_FOLDERS})
  else()
    vost_collect_sources(sources "${ARG_RECURSE}")
  endif()
  foreach(folder ${ARG_EXCEPT})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  add_executable(${name}_tests ${sources})
  if(ARG_UNITY AND VOST_UNITY_TESTS)
    set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC warns of a class with a base in an anonymous namespace (a test of a
    # file-local fixture) whenever it is defined outside the main file, as it
    # would be in a header that several translation units include. A batched
    # file is included by exactly one translation unit, so the warning is
    # wrong there.
    target_compile_options(${name}_tests PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock vost_test_main)
  # GCC 12 reports false overlaps and bounds inside libstdc++'s string and
  # vector code once tests are inlined at -O2; the engine itself keeps them on.
  target_compile_options(${name}_tests PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
  target_compile_definitions(${name}_tests PRIVATE
    VOST_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VOST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  vost_add_gtest(${name}_tests ALONE ${ARG_ALONE})
endfunction()

# The CTest entries of a GoogleTest program: one a suite (its tests share a
# process), or one a test for the suites named in ALONE, whose tests need a
# process of their own, and for the tests named in ALONE ("Suite.Test").
# Each entry's COST, which orders a parallel ctest run, is in tests/costs.txt
# (cmake/VostTestCosts.cmake). The entries are listed from the program each time it
# links (cmake/VostTestSuites.cmake). PREFIX goes before every entry's name.
function(vost_add_gtest target)
  cmake_parse_arguments(ARG "" "PREFIX" "ALONE" ${ARGN})
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  string(REPLACE ";" "$<SEMICOLON>" alone "${ARG_ALONE}")
  string(REPLACE ";" "$<SEMICOLON>" environment "${VOST_TEST_ENVIRONMENT}")
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=$<TARGET_FILE:${target}>" -D "CTEST_FILE=${tests_file}"
            -D "PREFIX=${ARG_PREFIX}" -D "ALONE=${alone}" -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "ENVIRONMENT=${environment}" -D TIMEOUT=300 -D TIMEOUT_PER_TEST=20
            -P "${PROJECT_SOURCE_DIR}/cmake/VostTestSuites.cmake"
    VERBATIM)
  file(WRITE "${include_file}"
       "if(EXISTS \"${tests_file}\")\n"
       "  include(\"${tests_file}\")\n"
       "  set(VOST_TEST_COSTS \"${PROJECT_SOURCE_DIR}/tests/costs.txt\")\n"
       "  include(\"${PROJECT_SOURCE_DIR}/cmake/VostTestCosts.cmake\")\n"
       "else()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Gives the tests added so far in this folder with add_test their COST from
# tests/costs.txt; the GoogleTest programs' entries get theirs as ctest
# lists them (cmake/VostTestCosts.cmake).
function(vost_set_test_costs)
  set(costs "${PROJECT_SOURCE_DIR}/tests/costs.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${costs}")
  file(STRINGS "${costs}" lines REGEX "^[0-9]")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+) +(.+)$")
      set(cost "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(TEST "${name}")
        set_tests_properties("${name}" PROPERTIES COST "${cost}")
      endif()
    endif()
  endforeach()
endfunction()

function(vost_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name}_bench ${sources})
  target_link_libraries(${name}_bench PRIVATE ${ARG_DEPENDS} vost_bench_main)
  # The sanitised test build only compiles and links the benchmarks (their
  # figures come from a Release build), so their own code is not instrumented.
  if(VOST_SANITIZE)
    target_compile_options(${name}_bench PRIVATE -fno-sanitize=all)
  endif()
  # The tests' waivers: GCC 12's false overlaps in inlined string code (the
  # game benchmarks' "s" + to_string at -O3).
  target_compile_options(${name}_bench PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
endfunction()
