# Helpers that turn a source folder into a target, so adding a file never means editing CMake.

# Our own code builds with every warning as an error.
function(tidefront_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Collects the .cpp files below the given folders (relative to the project root).
function(tidefront_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# A static library of every .cpp below the folders; an empty folder still gives a linkable target.
#   LINK     our libraries it may use; users of this one see them too
#   PRIVATE  outside libraries only its own sources see (their headers never reach its users)
function(tidefront_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINK;PRIVATE" ${ARGN})
  tidefront_sources(files ${ARG_DIRS})
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${excluded}")
  endforeach()
  if(NOT files)
    # Written once: rewriting it on every configure would relink everything downstream.
    set(stub "${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp")
    if(NOT EXISTS "${stub}")
      file(WRITE "${stub}" "// ${name} has no sources yet.\n")
    endif()
    set(files "${stub}")
  endif()
  add_library(${name} STATIC ${files})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  target_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
  tidefront_warnings(${name})
endfunction()
