# Run by CTest (see TestShards.cmake) with `program`, `name`, `per_shard`,
# `environment`, `timeout` and `cost` set: adds the shards of one test program.
execute_process(COMMAND "${program}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  # A program that does not build or list its tests fails as one test.
  add_test("${name}.list" "${program}" --gtest_list_tests)
  return()
endif()
string(REGEX MATCHALL "\n  [^\n]+" tests "\n${listing}")
list(LENGTH tests count)
math(EXPR shards "(${count} + ${per_shard} - 1) / ${per_shard}")
if(shards LESS 1)
  return()
endif()
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  set(test "${name}.shard${number}of${shards}")
  add_test("${test}" "${program}" --gtest_shuffle)
  set_tests_properties("${test}" PROPERTIES TIMEOUT "${timeout}" COST "${cost}"
    ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
endforeach()
