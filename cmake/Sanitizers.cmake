# The sanitizer build (configure with -DKOVIN_SANITIZE=ON and clang, into its own folder):
# everything is compiled with address and undefined-behaviour checks, and a finding stops
# the process, so it fails its test. The same build carries libFuzzer's coverage
# instrumentation, so the fuzz targets under tests/fuzz/ link against the same libraries.
option(KOVIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (clang)" OFF)

if(KOVIN_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KOVIN_SANITIZE needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  # Line tables are enough for the reports' stacks and compile much faster than full debug info.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG" CACHE STRING "" FORCE)
  set(KOVIN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${KOVIN_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(${KOVIN_SANITIZER_FLAGS})
  # The benchmarks measure the plain build only.
  set(KOVIN_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
endif()
