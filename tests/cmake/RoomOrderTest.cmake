# Run as a script: cmake -DROOT=<source> -DTABLE=<layers-table.cmake> -DWORK=<scratch folder> -P RoomOrderTest.cmake
# The view toolkit's folders stand on one another from its base up, as the
# build declares them: a copy of the toolkit passes the layering check with
# the build's own table, and each include that runs back down the order (the
# base reading a control, a control a table's look, a table the
# interface-file reader) fails it with its line. The copy holds no screens,
# so the screens' rooms are left out of the table.
cmake_policy(SET CMP0057 NEW)

set(toolkit ${WORK}/tree)
file(REMOVE_RECURSE ${WORK})
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/platform/ui/*.h ${ROOT}/platform/ui/*.cpp)
foreach(source IN LISTS sources)
  configure_file(${ROOT}/${source} ${toolkit}/${source} COPYONLY)
endforeach()
file(READ ${TABLE} table)
file(WRITE ${WORK}/table.cmake "${table}set(SCREEN_ROOMS)\n")

# Runs the check on the copy; `out` gets the result code and the output.
function(check_toolkit result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${toolkit} -DTABLE=${WORK}/table.cmake
                          -P ${ROOT}/cmake/CheckLayers.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

check_toolkit(result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the toolkit's copy fails its check:\n${output}")
endif()

# file | the header it includes | the room of that header | the file's room
set(cases
  "platform/ui/ViewText.cpp|platform/ui/controls/UIButton.h|platform/ui/controls|platform/ui"
  "platform/ui/controls/UIButton.cpp|platform/ui/tables/UITableView.h|platform/ui/tables|platform/ui/controls"
  "platform/ui/tables/UITableViewCell.h|platform/ui/nib/UINib.h|platform/ui/nib|platform/ui/tables")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 header)
  list(GET fields 2 upper)
  list(GET fields 3 lower)
  file(READ ${toolkit}/${file} clean)
  file(APPEND ${toolkit}/${file} "#include \"${header}\"\n")
  check_toolkit(result output)
  file(WRITE ${toolkit}/${file} "${clean}")
  set(expected "${file}: includes \"${header}\" of the room ${upper}, which ${lower} does not name")
  string(FIND "${output}" "${expected}" at)
  if(result EQUAL 0)
    string(APPEND failures "${file}: the check passed its include of ${header}\n")
  elseif(at EQUAL -1)
    string(APPEND failures "${file}: the check failed without \"${expected}\":\n${output}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
