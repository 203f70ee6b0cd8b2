# Layer parts. A part is a static library over the .cpp files below its
# folders (a main.cpp is a program of its own) and links only the parts it
# stands on. velora_check_layers() adds a build step that fails when a file
# includes a header of a part that its own part does not link, directly or
# through the parts it links.

set_property(GLOBAL PROPERTY VELORA_PARTS "")

# Drops from list_var every path that lies below the folder `dir`.
function(velora_remove_below list_var dir)
  set(kept)
  foreach(path IN LISTS ${list_var})
    string(FIND "${path}" "${dir}/" at)
    if(NOT at EQUAL 0)
      list(APPEND kept ${path})
    endif()
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()

# A part declared with a folder below the folder of a part declared earlier
# (platform/ui/testing below platform/ui) takes that folder's sources and
# tests from the outer part; the outer part's tests may use it.
function(velora_take_nested_folders name dirs)
  get_property(known GLOBAL PROPERTY VELORA_PARTS)
  foreach(outer IN LISTS known)
    get_property(outer_dirs GLOBAL PROPERTY VELORA_PART_DIRS_${outer})
    foreach(outer_dir IN LISTS outer_dirs)
      foreach(dir IN LISTS dirs)
        string(FIND "${dir}/" "${outer_dir}/" at)
        if(at EQUAL 0)
          set_property(GLOBAL APPEND PROPERTY VELORA_PART_NESTED_DIRS_${outer} ${dir})
          set_property(GLOBAL APPEND PROPERTY VELORA_PART_NESTED_PARTS_${outer} ${name})
          get_target_property(type ${outer} TYPE)
          if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(outer_sources ${outer} SOURCES)
            velora_remove_below(outer_sources ${CMAKE_SOURCE_DIR}/${dir})
            set_target_properties(${outer} PROPERTIES SOURCES "${outer_sources}")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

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

  velora_take_nested_folders(${name} "${PART_DIRS}")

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
    get_property(nested GLOBAL PROPERTY VELORA_PART_NESTED_PARTS_${part})
    string(APPEND table "set(${part}_DIRS ${dirs})\nset(${part}_ALLOWED ${allowed})\nset(${part}_NESTED ${nested})\n")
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
