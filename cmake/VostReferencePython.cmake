# The interpreter the tests' reference scripts run under: one that imports
# Pillow and numpy. Debian's /usr/bin/python3 (python3-pil, python3-numpy, both
# in dev.sh's package list) is tried first, since the python3 first on PATH
# may be another build that sees neither; every python3 on PATH after it.
# Sets VOST_REFERENCE_PYTHON; configuring fails when none qualifies.

function(vost_imports_pil_and_numpy result candidate)
  execute_process(COMMAND "${candidate}" -c "import PIL.Image, numpy"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

find_program(VOST_REFERENCE_PYTHON NAMES python3 HINTS /usr/bin
             VALIDATOR vost_imports_pil_and_numpy
             DOC "python3 that imports PIL and numpy, for the tests' reference scripts")
# A value given on the command line skips the search; it is checked the same.
set(usable FALSE)
if(VOST_REFERENCE_PYTHON)
  set(usable TRUE)
  vost_imports_pil_and_numpy(usable "${VOST_REFERENCE_PYTHON}")
endif()
if(NOT usable)
  message(FATAL_ERROR
    "No python3 that imports both PIL (Pillow) and numpy was found (${VOST_REFERENCE_PYTHON}); "
    "the image tests compare with them.\n"
    "Install Debian's python3-pil and python3-numpy (./dev.sh installs them), or point "
    "-DVOST_REFERENCE_PYTHON=/path/to/python3 at an interpreter that has both.")
endif()
message(STATUS "Reference Python with Pillow and numpy: ${VOST_REFERENCE_PYTHON}")
