# qel2_subsystem(target folder): one static library per subsystem, from every source in its
# folder. A folder without sources yet still gets its library (from one empty source), so
# that the link group of the game always names the same targets.
function(qel2_subsystem target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  # A folder may give part of its sources to a library of its own: QEL2_ONLY_<target> keeps
  # only the sources matching it, QEL2_EXCLUDE_<target> drops those matching it.
  if(DEFINED QEL2_ONLY_${target})
    list(FILTER _srcs INCLUDE REGEX "${QEL2_ONLY_${target}}")
  endif()
  if(DEFINED QEL2_EXCLUDE_${target})
    list(FILTER _srcs EXCLUDE REGEX "${QEL2_EXCLUDE_${target}}")
  endif()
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
