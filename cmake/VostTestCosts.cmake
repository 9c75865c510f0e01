# Gives the CTest entries listed in a cost file (tests/costs.txt) their
# COST, read by ctest (-j) to start the costly entries first; included by
# each test program's entry list once its entries are there. Without it a
# fresh build has no record of the entries' times (ctest keeps them in
# Testing/Temporary/CTestCostData.txt after a run) and starts them in the
# order they are declared, which leaves the game's long runs, declared last,
# for the end of the run on one core. A listed entry not yet declared is
# passed over; a later program's list sets it.
#
# Variables: VOST_TEST_COSTS (the cost file: "SECONDS ENTRY" a line, "#"
# starts a comment).

file(STRINGS "${VOST_TEST_COSTS}" vost_cost_lines REGEX "^[0-9]")
foreach(vost_cost_line IN LISTS vost_cost_lines)
  if(vost_cost_line MATCHES "^([0-9]+) +(.+)$")
    set_tests_properties("${CMAKE_MATCH_2}" PROPERTIES COST "${CMAKE_MATCH_1}")
  endif()
endforeach()
