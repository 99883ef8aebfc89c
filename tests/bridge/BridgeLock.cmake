# Run by ctest after the discovered tests are known (test_bridge_TESTS).
foreach(t IN LISTS test_bridge_TESTS)
  set_tests_properties("${t}" PROPERTIES RESOURCE_LOCK pontoon)
endforeach()
