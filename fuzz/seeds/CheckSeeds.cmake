# Writes the seed corpora into a fresh folder and compares them with the
# committed ones, both ways: a writer whose stored bytes changed, or a seed
# that differs from run to run, fails here instead of showing up later as an
# unexplained corpus change. Only the seed-* files are the generator's; the
# found-* and fixture-* inputs are kept by hand.
#   cmake -DGENERATOR=<fuzz_make_seeds> -DCORPUS=<fuzz/corpus> -DSCRATCH=<folder> -P CheckSeeds.cmake

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${result}")
endif()

file(GLOB_RECURSE written RELATIVE "${SCRATCH}" "${SCRATCH}/*/seed-*")
file(GLOB_RECURSE committed RELATIVE "${CORPUS}" "${CORPUS}/*/seed-*")
set(problems "")
foreach(name IN LISTS written)
  if(NOT EXISTS "${CORPUS}/${name}")
    string(APPEND problems "  written but not committed: ${name}\n")
  else()
    file(SHA256 "${SCRATCH}/${name}" now)
    file(SHA256 "${CORPUS}/${name}" before)
    if(NOT now STREQUAL before)
      string(APPEND problems "  differs from the committed file: ${name}\n")
    endif()
  endif()
endforeach()
foreach(name IN LISTS committed)
  get_filename_component(target "${name}" DIRECTORY)
  if(NOT IS_DIRECTORY "${SCRATCH}/${target}")
    # A target whose seeds the generator does not write yet: noted, not held.
    list(APPEND unchecked "${target}")
  elseif(NOT EXISTS "${SCRATCH}/${name}")
    string(APPEND problems "  committed but no longer written: ${name}\n")
  endif()
endforeach()
if(unchecked)
  list(REMOVE_DUPLICATES unchecked)
  message(STATUS "Seeds not written by the generator, so not compared: ${unchecked}")
endif()
if(problems)
  message(FATAL_ERROR "The seed generator disagrees with the committed corpus "
                      "(rerun it: fuzz_make_seeds fuzz/corpus):\n${problems}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
