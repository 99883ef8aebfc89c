# Run by ctest after the discovered tests are known (test_forms_TESTS and the German
# run's list): the window
# tests that start or end the bridge by name (suite BridgePath, also under de_DE.)
# hold the resource lock "pontoon" that every bridge test shares.
foreach(t IN LISTS test_forms_TESTS test_forms_GERMAN_TESTS)
  if(t MATCHES "BridgePath\\.")
    set_tests_properties("${t}" PROPERTIES RESOURCE_LOCK pontoon)
  endif()
endforeach()
