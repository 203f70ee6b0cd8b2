# Layer parts. A part is a library (static unless BUILD_SHARED_LIBS says
# otherwise) over the .cpp files below its folders (a main.cpp is a program of
# its own) and links only the parts it stands on. velora_check_layers() adds a
# build step that fails when a file includes a header of a part that its own
# part does not name among its links (a part named by a named part is not
# enough), or when a room of a part includes a room it does not name
# (velora_room).

set_property(GLOBAL PROPERTY VELORA_PARTS "")
# The folder of the check script beside this file.
set(VELORA_LAYERS_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cmake)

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

# TEST_LINKS names parts that only the part's tests use (the view layer's
# driver for a part with screens).
function(velora_part name)
  cmake_parse_arguments(PART "" "" "DIRS;LINKS;TEST_LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS PART_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} ${sources})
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
  set_property(GLOBAL PROPERTY VELORA_PART_TEST_LINKS_${name} ${PART_TEST_LINKS})
  if(sources)
    velora_part_closure(${name} below)
    velora_precompile_headers(${name} "${below}")
  endif()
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

# Stops the configuration when `part` stands, all the way down, on one of
# the parts named after it: a layer that must keep off another (the transport
# off the view layer) says so once, and a link added later cannot undo it.
function(velora_part_keeps_off part)
  velora_part_closure(${part} below)
  foreach(other IN LISTS ARGN)
    if(other IN_LIST below)
      message(FATAL_ERROR "${part} stands on ${other}, which it must keep off")
    endif()
  endforeach()
endfunction()

# A room is a folder of a part whose files may include, of the part's other
# folders, only the rooms it names (and the part's Namespace.h and Forward.h),
# so that the folders of one part stand on each other in one direction. Once a
# part has a room, every folder below it must be one or lie in one.
# A room with SCREENS holds screens: its files include nothing of platform/net
# or transport, but for the classes it names under NETWORK, which speak to
# other services than the cloud (a web picture loader, a microblog's OAuth).
# Nor do screens reach those through the part's headers, but for the headers
# of the NETWORK classes also named under NETWORK_HEADERS, whose operations
# take or give network types.
# A part's own folder named as a room is no room of it: SCREENS and NETWORK
# hold for the files directly in it, which may include every room.
function(velora_room dir)
  cmake_parse_arguments(ROOM "SCREENS" "" "USES;NETWORK;NETWORK_HEADERS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VELORA_ROOMS ${dir})
  set_property(GLOBAL PROPERTY VELORA_ROOM_USES_${dir} ${ROOM_USES})
  if(ROOM_SCREENS)
    set_property(GLOBAL APPEND PROPERTY VELORA_SCREEN_ROOMS ${dir})
    set_property(GLOBAL PROPERTY VELORA_ROOM_NETWORK_${dir} ${ROOM_NETWORK})
    set_property(GLOBAL PROPERTY VELORA_ROOM_NETWORK_HEADERS_${dir} ${ROOM_NETWORK_HEADERS})
  elseif(ROOM_NETWORK OR ROOM_NETWORK_HEADERS)
    message(FATAL_ERROR "velora_room(${dir}): NETWORK names the exceptions of a room with SCREENS")
  endif()
  foreach(class IN LISTS ROOM_NETWORK_HEADERS)
    if(NOT class IN_LIST ROOM_NETWORK)
      message(FATAL_ERROR "velora_room(${dir}): ${class} is under NETWORK_HEADERS but not under NETWORK")
    endif()
  endforeach()
endfunction()

# Test support: a library of shared fixtures (the files named by FILES,
# sources and header-only headers) standing on the parts it LINKS. The files
# of testsupport_X lie in tests/support/X.
function(velora_test_support name)
  cmake_parse_arguments(SUPPORT "" "" "FILES;LINKS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VELORA_TEST_SUPPORTS ${name})
  string(REPLACE testsupport_ "" folder ${name})
  set_property(GLOBAL PROPERTY VELORA_TEST_SUPPORT_FOLDER_${name} tests/support/${folder})
  set_property(GLOBAL PROPERTY VELORA_TEST_SUPPORT_FILES_${name} ${SUPPORT_FILES})
  set_property(GLOBAL PROPERTY VELORA_TEST_SUPPORT_LINKS_${name} ${SUPPORT_LINKS})
endfunction()

# The parts that the list of parts `links` stands on, all the way down.
function(velora_closure_of links out)
  set(result)
  foreach(link IN LISTS links)
    velora_part_closure(${link} below)
    list(APPEND result ${below})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The test supports whose parts all lie within the list of parts `reach`.
function(velora_supports_within reach out)
  get_property(supports GLOBAL PROPERTY VELORA_TEST_SUPPORTS)
  set(result)
  foreach(support IN LISTS supports)
    get_property(links GLOBAL PROPERTY VELORA_TEST_SUPPORT_LINKS_${support})
    set(fits TRUE)
    foreach(link IN LISTS links)
      if(NOT link IN_LIST reach)
        set(fits FALSE)
      endif()
    endforeach()
    if(fits)
      list(APPEND result ${support})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# What a part's tests may use: the part all the way down (its test program
# links it), the parts nested in its folder, its test links and the loopback
# service.
function(velora_test_reach part out)
  velora_test_links(${part} links)
  get_property(known GLOBAL PROPERTY VELORA_PARTS)
  if(testserver IN_LIST known)
    list(APPEND links testserver)
  endif()
  velora_closure_of("${links}" reach)
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# The parts a part's test program links besides the test support.
function(velora_test_links part out)
  get_property(nested GLOBAL PROPERTY VELORA_PART_NESTED_PARTS_${part})
  get_property(test_links GLOBAL PROPERTY VELORA_PART_TEST_LINKS_${part})
  set(${out} ${part} ${nested} ${test_links} PARENT_SCOPE)
endfunction()

# The test supports a support may use: those within what it links.
function(velora_support_supports support out)
  get_property(links GLOBAL PROPERTY VELORA_TEST_SUPPORT_LINKS_${support})
  velora_closure_of("${links}" reach)
  velora_supports_within("${reach}" result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Writes the parts, their named links, the rooms and the test support into a
# table that cmake/CheckLayers.cmake reads.
function(velora_layers_table file)
  get_property(parts GLOBAL PROPERTY VELORA_PARTS)
  set(table "set(PARTS ${parts})\n")
  foreach(part IN LISTS parts)
    get_property(dirs GLOBAL PROPERTY VELORA_PART_DIRS_${part})
    get_property(links GLOBAL PROPERTY VELORA_PART_LINKS_${part})
    velora_test_reach(${part} test_reach)
    velora_supports_within("${test_reach}" test_supports)
    string(APPEND table "set(${part}_DIRS ${dirs})\nset(${part}_ALLOWED ${part} ${links})\n"
                        "set(${part}_TEST_REACH ${test_reach})\nset(${part}_TEST_SUPPORTS ${test_supports})\n")
  endforeach()
  get_property(rooms GLOBAL PROPERTY VELORA_ROOMS)
  string(APPEND table "set(ROOMS ${rooms})\n")
  foreach(room IN LISTS rooms)
    get_property(uses GLOBAL PROPERTY VELORA_ROOM_USES_${room})
    string(APPEND table "set(ROOM_USES_${room} ${uses})\n")
  endforeach()
  get_property(screen_rooms GLOBAL PROPERTY VELORA_SCREEN_ROOMS)
  string(APPEND table "set(SCREEN_ROOMS ${screen_rooms})\n")
  foreach(room IN LISTS screen_rooms)
    get_property(network GLOBAL PROPERTY VELORA_ROOM_NETWORK_${room})
    get_property(network_headers GLOBAL PROPERTY VELORA_ROOM_NETWORK_HEADERS_${room})
    string(APPEND table "set(ROOM_NETWORK_${room} ${network})\nset(ROOM_NETWORK_HEADERS_${room} ${network_headers})\n")
  endforeach()
  get_property(supports GLOBAL PROPERTY VELORA_TEST_SUPPORTS)
  string(APPEND table "set(SUPPORTS ${supports})\n")
  foreach(support IN LISTS supports)
    get_property(files GLOBAL PROPERTY VELORA_TEST_SUPPORT_FILES_${support})
    get_property(folder GLOBAL PROPERTY VELORA_TEST_SUPPORT_FOLDER_${support})
    get_property(links GLOBAL PROPERTY VELORA_TEST_SUPPORT_LINKS_${support})
    velora_closure_of("${links}" reach)
    velora_support_supports(${support} usable)
    string(APPEND table "set(SUPPORT_FILES_${support} ${files})\nset(SUPPORT_FOLDER_${support} ${folder})\n"
                        "set(SUPPORT_REACH_${support} ${reach})\nset(SUPPORT_SUPPORTS_${support} ${usable})\n")
  endforeach()
  file(WRITE ${file} "${table}")
endfunction()

function(velora_check_layers)
  get_property(parts GLOBAL PROPERTY VELORA_PARTS)
  set(checked_files)
  foreach(part IN LISTS parts)
    get_property(dirs GLOBAL PROPERTY VELORA_PART_DIRS_${part})
    foreach(dir IN LISTS dirs)
      velora_source_patterns("${CMAKE_SOURCE_DIR}/${dir};${CMAKE_SOURCE_DIR}/tests/${dir}" patterns)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${patterns})
      list(APPEND checked_files ${found})
    endforeach()
  endforeach()
  velora_source_patterns(${CMAKE_SOURCE_DIR}/tests/support patterns)
  file(GLOB_RECURSE support_files CONFIGURE_DEPENDS ${patterns})
  list(APPEND checked_files ${support_files})
  velora_layers_table(${CMAKE_BINARY_DIR}/layers-table.cmake)

  set(stamp ${CMAKE_BINARY_DIR}/layers-checked.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DTABLE=${CMAKE_BINARY_DIR}/layers-table.cmake
            -P ${VELORA_LAYERS_DIR}/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${checked_files} ${VELORA_LAYERS_DIR}/CheckLayers.cmake ${VELORA_LAYERS_DIR}/SourceFiles.cmake
            ${CMAKE_BINARY_DIR}/layers-table.cmake
    COMMENT "Checking that every include stays within its part's layers"
    VERBATIM)
  add_custom_target(check_layers ALL DEPENDS ${stamp})
  foreach(part IN LISTS parts)
    add_dependencies(${part} check_layers)
  endforeach()
endfunction()
