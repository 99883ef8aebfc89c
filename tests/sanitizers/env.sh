# Sourced by the scripts that run the sanitizer build: a finding stops its process (so
# it fails its test), and the test's child processes inherit the same settings.
# Allocation stacks are unwound the slow way: Qt has no frame pointers, and the leak
# suppressions must see the Qt frames that name what is kept.
sanitizers="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$sanitizers/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Everything runs several times slower: the tests' time limits (waits for a state, for
# a box to answer) stretch by this factor.
export KOVIN_TEST_TIME_SCALE=10
