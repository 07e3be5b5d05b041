# gridrender run as from a shell without a display: it paints offscreen, and Boolean cells
# show their words. Arguments: -DGRIDRENDER=<tool> -DWORK=<folder>.
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/booleans.tsv "#size\t300\t100\n#fixed\t1\t0\nFlag\tOther\ntrue\tx\nfalse\ty\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          ${GRIDRENDER} ${WORK}/booleans.tsv ${WORK}/booleans.pdf
  RESULT_VARIABLE rendered TIMEOUT 60)
if(NOT rendered EQUAL 0)
  message(FATAL_ERROR "gridrender without a display: ${rendered}")
endif()
execute_process(COMMAND pdftotext ${WORK}/booleans.pdf - OUTPUT_VARIABLE text RESULT_VARIABLE read TIMEOUT 60)
if(NOT read EQUAL 0 OR NOT text MATCHES "True" OR NOT text MATCHES "False")
  message(FATAL_ERROR "Boolean cells without their words: ${text}")
endif()
