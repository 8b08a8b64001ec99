# qel2_subsystem(target folder): one static library per subsystem, from every source in its
# folder. A folder without sources yet still gets its library (from one empty source), so
# that the link group of the game always names the same targets.
function(qel2_subsystem target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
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
