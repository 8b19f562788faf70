# Read by ctest after the discovered tests: a list of labels does not survive test discovery,
# so the second label is set here.
foreach(test IN LISTS e2e_receiver_test_TESTS)
  set_tests_properties("${test}" PROPERTIES LABELS "e2e;root")
endforeach()
