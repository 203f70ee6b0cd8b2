# Run as a script: cmake -DROOT=<source> -DWORK=<scratch folder> -DGENERATOR=<generator> -P CheckLayersTest.cmake
# Configures a tiny tree of five parts (low <- middle <- top, and a transport
# and a client of it under the top, whose folder and two rooms hold screens)
# and builds its layering check: the clean tree passes, and each wrong include
# (quoted, in angle brackets, through "." or "..", in a form the check cannot
# read or in one it might miss, a part reached only through another, a room
# including a room it does not name, from a .hpp header, of a header the check
# does not read, a screen including the transport whatever its name or
# reaching it through a header of its part or of another, a screen directly in
# the part's folder) fails the build with its line, as does a network class
# that includes nothing of the network; a part that stands on one it must
# keep off, or a room naming under NETWORK_HEADERS a class it does not name
# under NETWORK, stops the configuration.
cmake_policy(SET CMP0057 NEW)

set(clean_files
  "low/Low.h=#pragma once\n"
  "middle/Middle.h=#pragma once\n#include \"low/Low.h\"\n#include <string>\n"
  "top/Top.h=#pragma once\n#include <middle/Middle.h>\n#include \"top/upper/Upper.h\"\n"
  "top/lower/Lower.h=#pragma once\n#include \"top/Namespace.h\"\n"
  "top/upper/Upper.h=#pragma once\n#include \"top/lower/Lower.h\"\n#include \"top/lower/LowerStream.h\"\n"
  "top/Namespace.h=#pragma once\n"
  "transport/Tx.h=#pragma once\n"
  "client/Client.h=#pragma once\n"
  "client/Wire.h=#pragma once\n#include \"transport/Tx.h\"\n"
  "top/lower/LowerRequest.h=#pragma once\n#include \"transport/Tx.h\"\n"
  "top/lower/LowerStream.h=#pragma once\n#include \"transport/Tx.h\"\n")

# Writes the tiny tree into `dir`; the arguments after it, in pairs, give a
# file and the text it holds in place of its clean form.
function(write_tree dir)
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(TinyLayers LANGUAGES NONE)\n"
    "include(${ROOT}/cmake/Layers.cmake)\n"
    "velora_part(low DIRS low)\n"
    "velora_part(middle DIRS middle LINKS low)\n"
    "velora_part(transport DIRS transport)\n"
    "velora_part(client DIRS client LINKS transport)\n"
    "velora_part(top DIRS top LINKS middle transport client)\n"
    "velora_room(top/lower SCREENS NETWORK LowerRequest LowerStream NETWORK_HEADERS LowerStream)\n"
    "velora_room(top/upper SCREENS USES top/lower)\n"
    "velora_room(top SCREENS USES top/lower top/upper)\n"
    "velora_part_keeps_off(low top)\n"
    "${extra_lines}"
    "velora_check_layers()\n")
  foreach(entry IN LISTS clean_files)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} path)
    math(EXPR start "${at} + 1")
    string(SUBSTRING "${entry}" ${start} -1 content)
    file(WRITE ${dir}/${path} "${content}")
  endforeach()
  set(changes ${ARGN})
  while(changes)
    list(POP_FRONT changes file text)
    file(WRITE ${dir}/${file} "${text}")
  endwhile()
endfunction()

# Configures and builds the tree in `dir`; `out` gets the result code and the output.
function(build_tree dir result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G ${GENERATOR}
                  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the tiny tree does not configure:\n${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build
                  RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} ${built} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

write_tree(${WORK}/clean)
build_tree(${WORK}/clean result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the clean tree fails its check:\n${output}")
endif()

# name | file | its wrong text | (a further file | its text |) what the report says
set(cases
  "quoted|low/Low.h|#include \"middle/Middle.h\"\n|low/Low.h: includes \"middle/Middle.h\" of middle, which low does not name"
  "angled|low/Low.h|#include <middle/Middle.h>\n|low/Low.h: includes \"middle/Middle.h\" of middle, which low does not name"
  "transitive|top/Top.h|#include \"low/Low.h\"\n|top/Top.h: includes \"low/Low.h\" of low, which top does not name"
  "room|top/lower/Lower.h|#include \"top/upper/Upper.h\"\n|top/lower/Lower.h: includes \"top/upper/Upper.h\" of the room top/upper, which top/lower does not name"
  "climbing|low/Low.h|#include \"low/../middle/Middle.h\"\n|low/Low.h: includes \"low/../middle/Middle.h\", not named from the repository root"
  "dotted_angled|low/Low.h|#include <./middle/Middle.h>\n|low/Low.h: includes \"./middle/Middle.h\", not named from the repository root"
  "macro|low/Low.h|#include LOW_NEXT\n|low/Low.h: \"#include LOW_NEXT\" names its header in a form the check cannot read"
  "imported|low/Low.h|#import \"middle/Middle.h\"\n|low/Low.h: includes \"middle/Middle.h\" of middle, which low does not name"
  "hpp_header|top/lower/Lower.hpp|#include \"top/upper/Upper.h\"\n|top/lower/Lower.hpp: includes \"top/upper/Upper.h\" of the room top/upper, which top/lower does not name"
  "screen|top/upper/CloudRootVC.h|#include \"transport/Tx.h\"\n|top/upper/CloudRootVC.h: a file of the screens' room top/upper includes \"transport/Tx.h\""
  "screen_through_headers|top/lower/Lower.h|#include \"top/lower/LowerRequest.h\"\n|top/upper/Upper.h: a file of the screens' room top/upper reaches \"transport/Tx.h\" through \"top/lower/Lower.h\""
  "screen_through_client|top/upper/CloudRootVC.h|#include \"client/Wire.h\"\n|top/upper/CloudRootVC.h: a file of the screens' room top/upper reaches \"transport/Tx.h\" through \"client/Wire.h\""
  "screen_in_part_folder|top/Loose.h|#include \"transport/Tx.h\"\n|top/Loose.h: a file of the screens' room top includes \"transport/Tx.h\""
  "quiet_network_class|top/lower/LowerRequest.h|#pragma once\n|top/lower: names LowerRequest among its NETWORK classes, whose files include nothing of platform/net or transport"
  "digraph|low/Low.h|%:include \"middle/Middle.h\"\n|low/Low.h: includes \"middle/Middle.h\" of middle, which low does not name"
  "after_comment|low/Low.h|/* the middle */ #include \"middle/Middle.h\"\n|low/Low.h: includes \"middle/Middle.h\" of middle, which low does not name"
  "no_extension|low/Low.h|#include \"low/Next\"\n|low/Next|#include \"middle/Middle.h\"\n|low/Low.h: includes \"low/Next\", whose name has none of the extensions the check reads"
  "upper_case_extension|low/Low.h|#include \"low/Next.H\"\n|low/Next.H|#include \"middle/Middle.h\"\n|low/Low.h: includes \"low/Next.H\", whose name has none of the extensions the check reads")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(POP_FRONT fields name)
  list(POP_BACK fields expected)
  write_tree(${WORK}/${name} ${fields})
  build_tree(${WORK}/${name} result output)
  string(FIND "${output}" "${expected}" at)
  if(result EQUAL 0)
    string(APPEND failures "${name}: the build passed\n")
  elseif(at EQUAL -1)
    string(APPEND failures "${name}: the build failed without \"${expected}\":\n${output}\n")
  endif()
endforeach()

# A NETWORK class the room has no file of fails the build.
set(extra_lines "velora_room(top/upper/gone SCREENS NETWORK GoneRequest)\n")
write_tree(${WORK}/gone_network_class)
unset(extra_lines)
build_tree(${WORK}/gone_network_class result output)
string(FIND "${output}" "top/upper/gone: names GoneRequest among its NETWORK classes but has no file of it" at)
if(result EQUAL 0 OR at EQUAL -1)
  string(APPEND failures "gone_network_class: the build did not fail with its line:\n${output}\n")
endif()

# Declarations that would loosen the check stop the configuration: a part
# standing on one it must keep off, and a header let show the network to
# screens without its class being named a network one.
# name | line added to the tree's CMakeLists.txt | what the configuration says
set(refused_declarations
  "keeps_off|velora_part_keeps_off(top low)\n|top stands on low, which it must keep off"
  "headers_outside_network|velora_room(top/more SCREENS NETWORK_HEADERS Upper)\n|velora_room(top/more): Upper is under NETWORK_HEADERS but not under NETWORK")
foreach(case IN LISTS refused_declarations)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 extra_lines)
  list(GET fields 2 expected)
  write_tree(${WORK}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/${name} -B ${WORK}/${name}/build -G ${GENERATOR}
                  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${expected}" at)
  if(configured EQUAL 0 OR at EQUAL -1)
    string(APPEND failures "${name}: the configuration did not stop:\n${output}\n")
  endif()
endforeach()
unset(extra_lines)
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
