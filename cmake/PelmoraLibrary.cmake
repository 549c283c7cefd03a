# SPDX-License-Identifier: GPL-3.0-or-later
# pelmora_library(NAME DIR [EXCLUDE file...] LINKS lib...)
# One static library per folder, its sources globbed so that adding a file needs no CMake edit.
# A folder with no sources yet becomes an interface library with the same links.
# Turns on moc and rcc for a target when its links include Qt.
function(pelmora_qt_target target)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^Qt6::|_widgets$|^platform$|^app$")
      set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
      return()
    endif()
  endforeach()
endfunction()

function(pelmora_library name)
  cmake_parse_arguments(A "" "DIR" "EXCLUDE;LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h ${A_DIR}/*.qrc)
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    pelmora_qt_target(${name} ${A_LINKS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_LINKS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_LINKS} Threads::Threads)
  endif()
endfunction()

# pelmora_lookup_first(TARGET lib...)
# Start-up: the dynamic loader looks each symbol up through the loaded libraries in load order, and
# most lookups end in a few dozen of them (the C and C++ runtimes, Qt, GLib, the TLS stacks, and
# libraries that look their own symbols up). Those go first in the program's list of needed
# libraries, the ones with the most lookups first (count them with LD_DEBUG=bindings); give only
# libraries the program loads anyway, by their sonames, and compare the bindings before and after:
# only identical copies of inline code and type information may change provider. Left out of the
# sanitizer builds, whose runtime must come first.
function(pelmora_lookup_first target)
  if(PELMORA_SANITIZE OR PELMORA_FUZZ)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND "-l:" OUTPUT_VARIABLE libs)
  list(JOIN libs " " joined)
  target_link_options(${target} PRIVATE "SHELL:-Wl,--push-state,--no-as-needed ${joined} -Wl,--pop-state")
endfunction()
