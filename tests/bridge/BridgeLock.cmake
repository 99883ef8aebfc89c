# Run by ctest after the discovered tests are known (test_bridge_TESTS and the German
# run's list).
foreach(t IN LISTS test_bridge_TESTS test_bridge_GERMAN_TESTS)
  set_tests_properties("${t}" PROPERTIES RESOURCE_LOCK pontoon)
endforeach()
