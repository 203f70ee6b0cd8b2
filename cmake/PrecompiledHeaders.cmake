# Most of a compile here is parsing the same headers again: the standard
# library, GoogleTest and the platform's foundation, graphics and view
# headers. Each part's library and test program of more than one unit (see
# VELORA_UNITY) parses them once, into a precompiled header.
# VELORA_PCH=OFF compiles every file on its own includes alone, as a check
# that no file leans on what the precompiled header brings.

option(VELORA_PCH "Precompile the headers that most files include" ON)
# g++ 12 at -O2 and above, given a precompiled header, reports libstdc++'s
# inlined string code as out of bounds (false -Warray-bounds and
# -Wstringop-* findings), so only other compilers precompile.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(VELORA_PCH_USABLE OFF)
else()
  set(VELORA_PCH_USABLE ${VELORA_PCH})
endif()

set(VELORA_PCH_STANDARD
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <deque>
  <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string>
  <string_view> <thread> <unordered_map> <utility> <variant> <vector>)
# The headers of a part that most files above it include, by part.
set(VELORA_PCH_platform_foundation
  platform/foundation/Value.h platform/foundation/Dict.h platform/foundation/RunLoop.h)
set(VELORA_PCH_platform_graphics platform/graphics/Image.h platform/graphics/GraphicsContext.h)
set(VELORA_PCH_platform_ui
  platform/ui/UIView.h platform/ui/UIImage.h platform/ui/controls/UIControl.h platform/ui/UIFont.h)

# Precompiles for `target` the standard headers and the headers of the parts
# in `parts` (the parts the target stands on); `test` adds GoogleTest's.
function(velora_precompile_headers target parts)
  cmake_parse_arguments(PCH "TEST" "" "" ${ARGN})
  if(NOT VELORA_PCH_USABLE)
    return()
  endif()
  # A target compiled as one unit parses the headers once anyway: precompiling
  # them first would only add a step.
  get_target_property(sources ${target} SOURCES)
  list(LENGTH sources count)
  if(VELORA_UNITY AND count LESS_EQUAL CMAKE_UNITY_BUILD_BATCH_SIZE)
    return()
  endif()
  set(headers ${VELORA_PCH_STANDARD})
  if(PCH_TEST)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  foreach(part IN LISTS parts)
    foreach(header IN LISTS VELORA_PCH_${part})
      list(APPEND headers "${CMAKE_SOURCE_DIR}/${header}")
    endforeach()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
