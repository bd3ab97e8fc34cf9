# Every test executable's tests are listed when ctest runs, not as it is
# linked: on a busy machine the listing can take long, and it must fail
# neither the build nor the run. The limit is one a loaded machine meets.
include(GoogleTest)

function(kv_discover_tests target)
    gtest_discover_tests(${target} ${ARGN} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 600)
endfunction()
