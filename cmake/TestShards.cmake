# CTest runs each test program as shards: each shard is one process that
# runs every Nth test of its program in a random order (GoogleTest's sharding
# and --gtest_shuffle). A sanitized process spends most of a second starting
# and leak-checking itself, which shards pay once for many tests; and a test
# that fails after another test shows. A failing shard prints its seed
# ("Randomizing tests' orders with a seed of S") and its shard line; repeat
# it with
#   GTEST_TOTAL_SHARDS=N GTEST_SHARD_INDEX=I <program> --gtest_shuffle --gtest_random_seed=S
# VELORA_TEST_SHARDS=OFF runs every test in a process of its own.

option(VELORA_TEST_SHARDS "Run the test programs as shuffled shards in CTest" ON)
set(VELORA_TESTS_PER_SHARD 30 CACHE STRING "How many tests one shard runs")
# A scene of test_screens takes up to a few minutes on a busy machine.
set(VELORA_TESTS_PER_SHARD_test_screens 4)
# CTest starts the costliest tests first once it has timed a run; a fresh
# build has no timings, so the programs whose shards take minutes come first,
# not last, where one of them alone would leave the other cores idle.
set(VELORA_SHARD_COST_test_screens 300)
set(VELORA_SHARD_COST_test_app 100)
set(VELORA_SHARD_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestShards.cmake)

# Adds the tests of the GoogleTest program `target` to CTest, with the
# environment `environment` (a list of NAME=VALUE) and a time limit per test
# (or, as shards, twice that per shard of VELORA_TESTS_PER_SHARD tests, or of
# VELORA_TESTS_PER_SHARD_<target> where that is set).
function(velora_add_test_program target environment timeout)
  if(NOT VELORA_TEST_SHARDS)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
    return()
  endif()
  # The shards are counted when CTest starts, from the built program's own
  # list, so a new test needs no new configuration.
  set(per_shard ${VELORA_TESTS_PER_SHARD})
  if(DEFINED VELORA_TESTS_PER_SHARD_${target})
    set(per_shard ${VELORA_TESTS_PER_SHARD_${target}})
  endif()
  math(EXPR shard_timeout "${timeout} * 2")
  set(cost 0)
  if(DEFINED VELORA_SHARD_COST_${target})
    set(cost ${VELORA_SHARD_COST_${target}})
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(name [==[${target}]==])
set(per_shard ${per_shard})
set(environment [==[${environment}]==])
set(timeout [==[${shard_timeout}]==])
set(cost ${cost})
include([==[${VELORA_SHARD_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
