# Layer parts. A part is a static library over the .cpp files below its
# folders (a main.cpp is a program of its own) and links only the parts it
# stands on. velora_check_layers() adds a build step that fails when a file
# includes a header of a part that its own part does not link, directly or
# through the parts it links.

set_property(GLOBAL PROPERTY VELORA_PARTS "")

function(velora_part name)
  cmake_parse_arguments(PART "" "" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS PART_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${PART_LINKS})
  else()
    # A part with no sources yet still passes its links on.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${PART_LINKS})
  endif()

  get_property(known GLOBAL PROPERTY VELORA_PARTS)
  set(linked_parts)
  foreach(link IN LISTS PART_LINKS)
    if(link IN_LIST known)
      list(APPEND linked_parts ${link})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELORA_PARTS ${name})
  set_property(GLOBAL PROPERTY VELORA_PART_DIRS_${name} ${PART_DIRS})
  set_property(GLOBAL PROPERTY VELORA_PART_LINKS_${name} ${linked_parts})
endfunction()

# The part itself and every part below it.
function(velora_part_closure name out)
  set(result ${name})
  get_property(links GLOBAL PROPERTY VELORA_PART_LINKS_${name})
  foreach(link IN LISTS links)
    velora_part_closure(${link} below)
    list(APPEND result ${below})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(velora_check_layers)
  get_property(parts GLOBAL PROPERTY VELORA_PARTS)
  set(table "set(PARTS ${parts})\n")
  set(checked_files)
  foreach(part IN LISTS parts)
    get_property(dirs GLOBAL PROPERTY VELORA_PART_DIRS_${part})
    velora_part_closure(${part} allowed)
    string(APPEND table "set(${part}_DIRS ${dirs})\nset(${part}_ALLOWED ${allowed})\n")
    foreach(dir IN LISTS dirs)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.cpp
           ${CMAKE_SOURCE_DIR}/tests/${dir}/*.h ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
      list(APPEND checked_files ${found})
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layers-table.cmake "${table}")

  set(stamp ${CMAKE_BINARY_DIR}/layers-checked.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DTABLE=${CMAKE_BINARY_DIR}/layers-table.cmake
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${checked_files} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake ${CMAKE_BINARY_DIR}/layers-table.cmake
    COMMENT "Checking that every include stays within its part's layers"
    VERBATIM)
  add_custom_target(check_layers ALL DEPENDS ${stamp})
  foreach(part IN LISTS parts)
    add_dependencies(${part} check_layers)
  endforeach()
endfunction()
