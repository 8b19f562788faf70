# qv217r-ctl udev-rule prints exactly the shipped rule for config.ini's ids (a fresh settings
# folder holds the built-in ones), and the ids given on the command line otherwise.
# Run with -DCTL=<qv217r-ctl> -DRULE=<shipped rule file> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CTL} --config-dir ${WORK} udev-rule
  OUTPUT_VARIABLE printed RESULT_VARIABLE status)
file(READ ${RULE} shipped)
if(NOT status EQUAL 0 OR NOT printed STREQUAL shipped)
  message(FATAL_ERROR "udev-rule (status ${status}) printed:\n${printed}\nshipped:\n${shipped}")
endif()
execute_process(COMMAND ${CTL} --config-dir ${WORK} udev-rule --vid 62a --pid 1
  OUTPUT_VARIABLE custom RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT custom MATCHES "ATTRS{idVendor}==\"062a\", ATTRS{idProduct}==\"0001\", TAG\\+=\"uaccess\"")
  message(FATAL_ERROR "udev-rule --vid 62a --pid 1 (status ${status}) printed:\n${custom}")
endif()
execute_process(COMMAND ${CTL} --config-dir ${WORK} udev-rule --vid 12345
  OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "udev-rule --vid 12345 should be a usage error, got status ${status}")
endif()
file(REMOVE_RECURSE ${WORK})
