# Run as a script: cmake -DROOT=<source> -DTABLE=<layers-table.cmake> -P CheckLayers.cmake
# Reads every include of a project header, quoted or in angle brackets, in
# files of every C++ extension, and reports each one that breaks a rule, then
# fails:
# - an include names its header from the repository root: no "." or ".."
#   folder and no leading "/", in a form the check can read (a macro or a
#   comment in place of the name is refused) and with an extension it reads;
# - a file of a part includes headers of its own part and of the parts its
#   part names among its links, not of the parts below those;
# - within a part that has rooms, a room includes its own headers, those of
#   the rooms it names and the part's Namespace.h and Forward.h; the part's
#   files outside every room may include any room of it;
# - a file of a room declared with SCREENS, or directly in a part's folder
#   declared so, includes nothing of platform/net or transport, but for the
#   room's NETWORK classes: screens reach the cloud through the client
#   library's facade;
# - nor does it reach those through headers of its part, but for the headers
#   of the NETWORK classes its room names under NETWORK_HEADERS, nor
#   transport through headers of another part;
# - a NETWORK class has a file in its room, and that file includes something
#   of the network;
# - a test under tests/<folder of a part> may include what the part links (all
#   the way down, as its test program links it), the parts nested in the
#   part's folder, the loopback service, and the test support whose parts
#   those cover;
# - a file of the test support includes only the parts its support links and
#   the support it can link.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
include(${TABLE})
include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)

# "folder|name" for every folder of a part and every room. A part's own
# folder named as a room is a room of the files directly in it.
set(part_folders)
foreach(part IN LISTS PARTS)
  foreach(dir IN LISTS ${part}_DIRS)
    list(APPEND part_folders "${dir}|${part}")
  endforeach()
endforeach()
set(room_folders)
foreach(room IN LISTS ROOMS)
  list(APPEND room_folders "${room}|${room}")
endforeach()

# The name of the longest folder of `folders` ("folder|name" entries) that
# holds the repository path, or "". Answers are kept, by path.
function(holder_of path folders out)
  get_property(known GLOBAL PROPERTY "holder:${folders}:${path}" SET)
  if(known)
    get_property(best GLOBAL PROPERTY "holder:${folders}:${path}")
    set(${out} "${best}" PARENT_SCOPE)
    return()
  endif()
  set(best "")
  set(best_length 0)
  foreach(entry IN LISTS ${folders})
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} dir)
    math(EXPR name_start "${bar} + 1")
    string(SUBSTRING "${entry}" ${name_start} -1 name)
    string(LENGTH "${dir}/" length)
    string(SUBSTRING "${path}" 0 ${length} prefix)
    if(prefix STREQUAL "${dir}/" AND length GREATER best_length)
      set(best ${name})
      set(best_length ${length})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "holder:${folders}:${path}" "${best}")
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The part a repository path belongs to: the one with the longest folder that holds it.
function(part_of path out)
  holder_of("${path}" part_folders best)
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The room a repository path lies in (the longest room folder that holds it),
# or "" outside every room.
function(room_of path out)
  holder_of("${path}" room_folders best)
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Whether the part `part` has rooms, and its folder's files outside them.
function(part_has_rooms part out)
  set(result FALSE)
  foreach(room IN LISTS ROOMS)
    part_of("${room}" owner)
    if(owner STREQUAL part)
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The support a tests/support file belongs to, or "".
function(support_of file out)
  get_filename_component(name "${file}" NAME_WE)
  set(found "")
  foreach(support IN LISTS SUPPORTS)
    foreach(support_file IN LISTS SUPPORT_FILES_${support})
      get_filename_component(support_name "${support_file}" NAME_WE)
      if(support_name STREQUAL name)
        set(found ${support})
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(violations "")

# Every project header the file includes; angle brackets count only for
# headers of a part. An include that names its header otherwise than from the
# repository root could reach any part unseen, so it is reported instead.
# A directive may follow a comment on its line, and "%:" is "#" as a digraph.
set(include_directive "^(.*\\*/)?[ \t]*(#|%:)[ \t]*(/\\*.*\\*/[ \t]*)?(include|include_next|import)")
function(project_includes file out)
  file(STRINGS ${ROOT}/${file} lines REGEX "${include_directive}([^A-Za-z0-9_]|$)")
  set(result)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "${include_directive}")
      continue()  # the rest of a line that held a ";"
    endif()
    string(LENGTH "${CMAKE_MATCH_0}" directive_length)
    string(SUBSTRING "${line}" ${directive_length} -1 named)
    if(named MATCHES "^[ \t]*\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      set(quoted TRUE)
    elseif(named MATCHES "^[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      set(quoted FALSE)
    else()
      string(APPEND violations "  ${file}: \"${line}\" names its header in a form the check cannot read\n")
      continue()
    endif()
    if(header MATCHES "(^|/)\\.\\.?(/|$)" OR header MATCHES "^/")
      string(APPEND violations "  ${file}: includes \"${header}\", not named from the repository root\n")
      continue()
    endif()
    part_of("${header}" included)
    if(NOT quoted AND included STREQUAL "" AND NOT header MATCHES "^(tests/)?support/")
      continue()  # a system header
    endif()
    # The check reads only files of the C++ extensions: the includes of any
    # other would go unread.
    if(NOT header MATCHES "\\.([^./]+)$" OR NOT CMAKE_MATCH_1 IN_LIST VELORA_SOURCE_EXTENSIONS)
      string(APPEND violations "  ${file}: includes \"${header}\", whose name has none of the extensions the check reads\n")
      continue()
    endif()
    list(APPEND result "${header}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

# Whether the room `room` names the class of `file` under `kind`: NETWORK or
# NETWORK_HEADERS.
function(room_names_class file room kind out)
  get_filename_component(class "${file}" NAME_WE)
  if(class IN_LIST ROOM_${kind}_${room})
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Whether `file` of a room is a screen's: any file of a room with SCREENS,
# but for those of the classes the room names under NETWORK.
function(is_screen file room out)
  room_names_class("${file}" "${room}" NETWORK network)
  if(room IN_LIST SCREEN_ROOMS AND NOT network)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The first header of the network that `header` reaches through the headers
# it includes, or "": of platform/net or transport from a header of the part
# `part`, and of transport from one of another part, whose headers may show
# the platform's network types (a web view's request) but not the cloud's
# wire. The headers of classes named under NETWORK_HEADERS show the network
# on purpose and are not followed. Answers are kept, by header.
function(network_reached header out)
  get_property(known GLOBAL PROPERTY "network reached:${header}" SET)
  if(known)
    get_property(reached GLOBAL PROPERTY "network reached:${header}")
    set(${out} "${reached}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "network reached:${header}" "")  # an include cycle ends here
  set(reached "")
  part_of("${header}" header_part)
  if(header_part STREQUAL part)
    set(avoided ${screen_parts_avoided})
  else()
    set(avoided ${cloud_wire})
  endif()
  room_of("${header}" header_room)
  room_names_class("${header}" "${header_room}" NETWORK_HEADERS shows_network)
  if(NOT shows_network AND EXISTS ${ROOT}/${header})
    project_includes(${header} includes)  # its wrong includes are reported where it is checked itself
    foreach(included IN LISTS includes)
      part_of("${included}" included_part)
      if(included_part IN_LIST avoided)
        set(reached "${included}")
      else()
        network_reached("${included}" reached)
      endif()
      if(NOT reached STREQUAL "")
        break()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY "network reached:${header}" "${reached}")
  set(${out} "${reached}" PARENT_SCOPE)
endfunction()

set(screen_parts_avoided platform_net transport)
set(cloud_wire transport)

# Whether `file`, of the room `room`, includes a header of platform/net or
# transport, one that reaches them, or the header of a class its room names
# under NETWORK_HEADERS.
function(file_reaches_network file room out)
  set(result FALSE)
  project_includes(${file} headers)  # its wrong includes are reported where it is checked itself
  foreach(header IN LISTS headers)
    part_of("${header}" included)
    room_of("${header}" header_room)
    room_names_class("${header}" "${header_room}" NETWORK_HEADERS shows_network)
    network_reached("${header}" reached)
    if(included IN_LIST screen_parts_avoided OR (shows_network AND header_room STREQUAL room) OR NOT reached STREQUAL "")
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A NETWORK class that has no file in its room would let a later screen of
# that name through, and so would one whose files include nothing of the
# network.
foreach(room IN LISTS SCREEN_ROOMS)
  part_of("${room}" part)
  foreach(class IN LISTS ROOM_NETWORK_${room})
    file(GLOB_RECURSE class_files RELATIVE ${ROOT} ${ROOT}/${room}/${class}.*)
    set(found FALSE)
    set(networked FALSE)
    foreach(class_file IN LISTS class_files)
      room_of("${class_file}" class_room)
      if(class_room STREQUAL room)
        set(found TRUE)
        file_reaches_network("${class_file}" "${room}" reaches)
        if(reaches)
          set(networked TRUE)
        endif()
      endif()
    endforeach()
    if(NOT found)
      string(APPEND violations "  ${room}: names ${class} among its NETWORK classes but has no file of it\n")
    elseif(NOT networked)
      string(APPEND violations "  ${room}: names ${class} among its NETWORK classes, whose files include nothing of platform/net or transport\n")
    endif()
  endforeach()
endforeach()

# Adds a line to the report when `header`, included by `file`, lies outside
# the parts in `allowed` and the supports in `supports`.
macro(check_include file header allowed supports)
  if(header MATCHES "^(tests/)?support/")
    support_of("${header}" header_support)
    if(header_support STREQUAL "")
      string(APPEND violations "  ${file}: includes \"${header}\", which belongs to no test support\n")
    elseif(NOT header_support IN_LIST ${supports})
      string(APPEND violations "  ${file}: includes \"${header}\" of ${header_support}, which stands on parts ${part} may not use\n")
    endif()
  else()
    part_of("${header}" included)
    if(included STREQUAL "")
      string(APPEND violations "  ${file}: includes \"${header}\", which belongs to no part\n")
    elseif(NOT included IN_LIST ${allowed})
      string(APPEND violations "  ${file}: includes \"${header}\" of ${included}, which ${part} does not name\n")
    endif()
  endif()
endmacro()

# Adds a line to the report when a room's file includes a folder of its part
# that its room does not name.
macro(check_room file header)
  part_of("${header}" included)
  if(included STREQUAL part AND part_rooms)
    room_of("${file}" from)
    room_of("${header}" to)
    get_filename_component(header_name "${header}" NAME)
    get_filename_component(header_dir "${header}" DIRECTORY)
    if(from STREQUAL "" OR from STREQUAL to)
      # the part's own top folder stands above its rooms
    elseif(header_name MATCHES "^(Namespace|Forward)\\.h$" AND header_dir IN_LIST ${part}_DIRS)
      # the part's namespace and forward declarations serve every room
    elseif(to STREQUAL "")
      string(APPEND violations "  ${file}: includes \"${header}\" from above its room ${from}\n")
    elseif(NOT to IN_LIST ROOM_USES_${from})
      string(APPEND violations "  ${file}: includes \"${header}\" of the room ${to}, which ${from} does not name\n")
    endif()
  endif()
endmacro()

set(no_supports "")

foreach(part IN LISTS PARTS)
  part_has_rooms(${part} part_rooms)
  foreach(dir IN LISTS ${part}_DIRS)
    velora_source_patterns("${ROOT}/${dir};${ROOT}/tests/${dir}" patterns)
    file(GLOB_RECURSE files RELATIVE ${ROOT} ${patterns})
    foreach(file IN LISTS files)
      part_of("${file}" owner)
      if(file MATCHES "^tests/")
        string(REGEX REPLACE "^tests/" "" tested "${file}")
        part_of("${tested}" tested_part)
        if(NOT tested_part STREQUAL part)
          continue()  # the tests of a part nested below this one
        endif()
        project_includes(${file} headers)
        foreach(header IN LISTS headers)
          check_include("${file}" "${header}" ${part}_TEST_REACH ${part}_TEST_SUPPORTS)
        endforeach()
        continue()
      elseif(NOT owner STREQUAL part)
        continue()  # a folder of another part nested below this one
      endif()
      if(part_rooms)
        room_of("${file}" room)
        get_filename_component(file_dir "${file}" DIRECTORY)
        if(room STREQUAL "" AND NOT file_dir IN_LIST ${part}_DIRS)
          string(APPEND violations "  ${file}: lies in a folder of ${part} that is no room (velora_room)\n")
        endif()
      endif()
      room_of("${file}" room)
      is_screen("${file}" "${room}" screen)
      project_includes(${file} headers)
      foreach(header IN LISTS headers)
        check_include("${file}" "${header}" ${part}_ALLOWED no_supports)
        check_room("${file}" "${header}")
        if(screen)
          part_of("${header}" included)
          if(included IN_LIST screen_parts_avoided)
            string(APPEND violations "  ${file}: a file of the screens' room ${room} includes \"${header}\"; screens reach the cloud through the client library\n")
          else()
            network_reached("${header}" reached)
            if(NOT reached STREQUAL "")
              string(APPEND violations "  ${file}: a file of the screens' room ${room} reaches \"${reached}\" through \"${header}\"; screens reach the cloud through the client library\n")
            endif()
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

# The test support itself.
foreach(support IN LISTS SUPPORTS)
  set(part ${support})
  set(folder ${SUPPORT_FOLDER_${support}})
  foreach(support_file IN LISTS SUPPORT_FILES_${support})
    get_filename_component(stem "${support_file}" NAME_WE)
    foreach(extension IN LISTS VELORA_SOURCE_EXTENSIONS)
      set(file ${folder}/${stem}.${extension})
      if(EXISTS ${ROOT}/${file})
        project_includes(${file} headers)
        foreach(header IN LISTS headers)
          check_include("${file}" "${header}" SUPPORT_REACH_${support} SUPPORT_SUPPORTS_${support})
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()

# Every file of the test support belongs to one, in that support's folder.
velora_source_patterns(${ROOT}/tests/support patterns)
file(GLOB_RECURSE support_files RELATIVE ${ROOT} ${patterns})
foreach(file IN LISTS support_files)
  support_of("${file}" support)
  if(support STREQUAL "")
    string(APPEND violations "  ${file}: belongs to no test support (velora_test_support)\n")
  else()
    set(folder ${SUPPORT_FOLDER_${support}})
    get_filename_component(directory "${file}" DIRECTORY)
    if(NOT directory STREQUAL folder)
      string(APPEND violations "  ${file}: belongs to ${support}, whose files lie in ${folder}\n")
    endif()
  endif()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that cross the layers:\n${violations}")
endif()
