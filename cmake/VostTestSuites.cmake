# Writes the CTest entries of one GoogleTest program (run with cmake -P after
# the program links): one entry per test suite, which runs the suite's tests
# in one process, so a program's start-up is paid once a suite rather than
# once a test. The entry is named after the filter it runs ("Suite.*"), so
# `ctest -R Suite` selects it and `PROGRAM --gtest_filter='Suite.*'` repeats
# it; GoogleTest names every failing test in the entry's output. The suites
# named in ALONE keep one entry and one process per test ("Suite.Test"); a
# test named in ALONE ("Suite.Test") has an entry of its own, and the rest
# of its suite share one ("Suite.*-Suite.Test", named after its filter).
# Every entry is labelled with the program's name (`ctest -L game_tests`).
#
# Variables: PROGRAM, CTEST_FILE, PREFIX, ALONE (a list of suite and test names),
# WORKING_DIR, ENVIRONMENT (a list), TIMEOUT (seconds for a one-test entry),
# TIMEOUT_PER_TEST (seconds more for each further test of a suite).

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}"
                TIMEOUT 120
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# The listing: a suite line ("Suite." or "Prefix/Suite/0.  # TypeParam = T")
# followed by its tests, indented ("  Name" or "  Name/0  # GetParam() = x").
# Semicolons and brackets can appear only in the comments, which are dropped.
string(REGEX REPLACE "[;\\[\\]]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(tests_${suite})
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
    list(APPEND tests_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

get_filename_component(label "${PROGRAM}" NAME)
set(script "")
macro(add_entry name filter count disabled)
  math(EXPR timeout "${TIMEOUT} + ${TIMEOUT_PER_TEST} * (${count} - 1)")
  string(APPEND script
         "add_test([==[${PREFIX}${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==] "
         "--vost_skipped_exit=77)\n"
         "set_tests_properties([==[${PREFIX}${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] "
         "SKIP_RETURN_CODE 77 TIMEOUT ${timeout} ENVIRONMENT [==[${ENVIRONMENT}]==] DISABLED ${disabled} "
         "LABELS [==[${label}]==])\n")
endmacro()

foreach(suite IN LISTS suites)
  set(disabled FALSE)
  if(suite MATCHES "^DISABLED_")
    set(disabled TRUE)
  endif()
  if(suite IN_LIST ALONE)
    foreach(test IN LISTS tests_${suite})
      set(test_disabled ${disabled})
      if(test MATCHES "^DISABLED_")
        set(test_disabled TRUE)
      endif()
      add_entry("${suite}.${test}" "${suite}.${test}" 1 ${test_disabled})
    endforeach()
  else()
    set(shared "${suite}.*")
    set(apart)
    foreach(test IN LISTS tests_${suite})
      if("${suite}.${test}" IN_LIST ALONE)
        list(APPEND apart "${suite}.${test}")
      endif()
    endforeach()
    foreach(test IN LISTS apart)
      add_entry("${test}" "${test}" 1 ${disabled})
    endforeach()
    if(apart)
      list(JOIN apart ":" negative)
      set(shared "${shared}-${negative}")
    endif()
    list(LENGTH tests_${suite} count)
    list(LENGTH apart count_apart)
    math(EXPR count "${count} - ${count_apart}")
    if(count GREATER 0)
      add_entry("${shared}" "${shared}" ${count} ${disabled})
    endif()
  endif()
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
