# Run as a script: cmake -DROOT=<source> -DTABLE=<layers-table.cmake> -DFOLDER=<folder> -DWORK=<scratch folder>
#                        -P RoomOrderTest.cmake
# The rooms of a folder stand on one another as the build declares them: a
# copy of the folder passes the layering check with the build's own table,
# and each include that runs back down the order fails it with its line. In
# the view toolkit that is the base reading a control, a control a table's
# look, a table the interface-file reader; in the application's shell, the
# sign-in or settings screens reading the shell's own files or each other.
# The copy is checked for its rooms only, so the screens' rooms are left out
# of the table.
cmake_policy(SET CMP0057 NEW)

set(copy ${WORK}/tree)
file(REMOVE_RECURSE ${WORK})
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${FOLDER}/*.h ${ROOT}/${FOLDER}/*.cpp)
foreach(source IN LISTS sources)
  configure_file(${ROOT}/${source} ${copy}/${source} COPYONLY)
endforeach()
file(READ ${TABLE} table)
file(WRITE ${WORK}/table.cmake "${table}set(SCREEN_ROOMS)\n")

# Runs the check on the copy; `out` gets the result code and the output.
function(check_copy result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${copy} -DTABLE=${WORK}/table.cmake
                          -P ${ROOT}/cmake/CheckLayers.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

check_copy(result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the copy of ${FOLDER} fails its check:\n${output}")
endif()

# file | the header it includes | the room of that header | the file's room
set(cases
  "platform/ui/ViewText.cpp|platform/ui/controls/UIButton.h|platform/ui/controls|platform/ui"
  "platform/ui/controls/UIButton.cpp|platform/ui/tables/UITableView.h|platform/ui/tables|platform/ui/controls"
  "platform/ui/tables/UITableViewCell.h|platform/ui/nib/UINib.h|platform/ui/nib|platform/ui/tables"
  "Classes/shell/signin/UserLoginViewController.cpp|Classes/shell/RootViewController.h|Classes/shell|Classes/shell/signin"
  "Classes/shell/settings/SettingViewControllerActions.cpp|Classes/shell/TransferBadge.h|Classes/shell|Classes/shell/settings"
  "Classes/shell/settings/SettingViewController.cpp|Classes/shell/signin/UserLoginViewController.h|Classes/shell/signin|Classes/shell/settings"
  "Classes/shell/signin/LoginForMessageController.cpp|Classes/shell/settings/SettingViewController.h|Classes/shell/settings|Classes/shell/signin")
set(failures "")
set(probed FALSE)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 header)
  list(GET fields 2 upper)
  list(GET fields 3 lower)
  if(NOT file MATCHES "^${FOLDER}/")
    continue()
  endif()
  set(probed TRUE)
  file(READ ${copy}/${file} clean)
  file(APPEND ${copy}/${file} "#include \"${header}\"\n")
  check_copy(result output)
  file(WRITE ${copy}/${file} "${clean}")
  set(expected "${file}: includes \"${header}\" of the room ${upper}, which ${lower} does not name")
  string(FIND "${output}" "${expected}" at)
  if(result EQUAL 0)
    string(APPEND failures "${file}: the check passed its include of ${header}\n")
  elseif(at EQUAL -1)
    string(APPEND failures "${file}: the check failed without \"${expected}\":\n${output}\n")
  endif()
endforeach()
if(NOT probed)
  string(APPEND failures "no include is probed in ${FOLDER}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
