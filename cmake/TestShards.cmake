# By default CTest runs each test in a process of its own. With
# VELORA_TEST_SHARDS on, each test program runs as shards instead: each shard
# is one process that runs every Nth test of its program in a random order
# (GoogleTest's sharding and --gtest_shuffle). That spends far less time
# starting and leak-checking processes, and finds tests that fail after
# another test; some of the application's tests still do, so it is not yet
# the default. A failing shard prints its seed ("Randomizing tests' orders
# with a seed of S") and its shard line; repeat it with
#   GTEST_TOTAL_SHARDS=N GTEST_SHARD_INDEX=I <program> --gtest_shuffle --gtest_random_seed=S

option(VELORA_TEST_SHARDS "Run the test programs as shuffled shards in CTest" OFF)
set(VELORA_TESTS_PER_SHARD 30 CACHE STRING "How many tests one shard runs")
set(VELORA_SHARD_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestShards.cmake)

# Adds the tests of the GoogleTest program `target` to CTest, with the
# environment `environment` (a list of NAME=VALUE) and a time limit per test
# (or, as shards, per shard of VELORA_TESTS_PER_SHARD tests).
function(velora_add_test_program target environment timeout)
  if(NOT VELORA_TEST_SHARDS)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
    return()
  endif()
  # The shards are counted when CTest starts, from the built program's own
  # list, so a new test needs no new configuration.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(name [==[${target}]==])
set(per_shard ${VELORA_TESTS_PER_SHARD})
set(environment [==[${environment}]==])
set(timeout [==[${timeout}]==])
include([==[${VELORA_SHARD_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
