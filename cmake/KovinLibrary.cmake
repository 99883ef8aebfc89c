# A library of one folder: every .cpp and .h in it. A logic library (LOGIC) must not use
# Qt Widgets: a widget header included there stops the build.
function(kovin_library name)
  cmake_parse_arguments(ARG "LOGIC" "" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  if(ARG_LOGIC)
    kovin_forbid_widgets(${name})
  endif()
endfunction()

function(kovin_forbid_widgets target)
  target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/no-widgets)
endfunction()
