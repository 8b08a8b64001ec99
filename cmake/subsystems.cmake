# qel2_subsystem(target folder): one static library per subsystem, from every source in its
# folder. A folder without sources yet still gets its library (from one empty source), so
# that the link group of the game always names the same targets.
function(qel2_subsystem target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  # The least forms of operations not built yet go into the program alone (qel2_placeholders),
  # so that test programs keep taking them from their fakes.
  list(FILTER _srcs EXCLUDE REGEX "/placeholders\\.cpp$")
  if(NOT _srcs)
    set(_empty "${CMAKE_BINARY_DIR}/empty/${target}_empty.cpp")
    if(NOT EXISTS "${_empty}")
      file(WRITE "${_empty}" "// ${target} has no sources yet\n")
    endif()
    set(_srcs "${_empty}")
  endif()
  add_library(${target} STATIC ${_srcs})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()

# qel2_placeholders(target): every subsystem's placeholders.cpp, the least forms of the
# operations the game reaches before their owners build them; linked into the game only.
function(qel2_placeholders target)
  set(_srcs)
  foreach(folder ui ai session media net multiplayer)
    file(GLOB _one CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/placeholders.cpp")
    list(APPEND _srcs ${_one})
  endforeach()
  if(NOT _srcs)
    set(_srcs "${CMAKE_BINARY_DIR}/empty/${target}_empty.cpp")
    file(WRITE "${_srcs}" "// no least forms\n")
  endif()
  add_library(${target} STATIC ${_srcs})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()

# qel2_check_listed(folder target...): fails the configure step when a source of the folder
# (or its subfolders) is in none of the targets, so that a file added to a folder whose parts
# list their files is not silently left out of the build.
function(qel2_check_listed folder)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${folder}/*.cpp")
  set(_listed)
  foreach(_target ${ARGN})
    get_target_property(_srcs ${_target} SOURCES)
    get_target_property(_dir ${_target} SOURCE_DIR)
    foreach(_src ${_srcs})
      if(NOT IS_ABSOLUTE "${_src}")
        set(_src "${_dir}/${_src}")
      endif()
      list(APPEND _listed "${_src}")
    endforeach()
  endforeach()
  foreach(_src ${_all})
    get_filename_component(_name "${_src}" NAME)
    if(NOT _name STREQUAL "placeholders.cpp" AND NOT _src IN_LIST _listed)
      file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${_src}")
      message(FATAL_ERROR "${_rel} is listed in no CMakeLists.txt of its part: add it to the list of its folder")
    endif()
  endforeach()
endfunction()
