# Included by tests/CMakeLists.txt once test_bridge exists: the tests run the pontoon
# program, and every test of the binary holds the resource lock "pontoon", which the
# tests that start or end the bridge by name share.
add_dependencies(test_bridge pontoon)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_LIST_DIR}/BridgeLock.cmake)
