# lv_rc(TARGET target RC file.rc [INCLUDES dirs...] [DEPENDS files...])
# Compiles a module's resource script with lvrc at build time and adds the
# generated source to the target. lvrc writes a dependency file listing the
# headers and the .bmp/.ico/.cur files it read, so a change to any of them
# recompiles; DEPENDS adds files it cannot see. <windows.h> is always found.
function(lv_rc)
  cmake_parse_arguments(R "" "TARGET;RC" "INCLUDES;DEPENDS" ${ARGN})
  if(NOT R_TARGET OR NOT R_RC)
    message(FATAL_ERROR "lv_rc needs TARGET and RC")
  endif()
  get_filename_component(script ${R_RC} ABSOLUTE)
  get_filename_component(base ${script} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_${base}_rc.cpp)
  set(args)
  foreach(dir ${R_INCLUDES})
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND args -I ${dir})
  endforeach()
  list(APPEND args -I ${CMAKE_SOURCE_DIR}/platform/include)
  add_custom_command(
    OUTPUT ${out}
    COMMAND lvrc ${args} -o ${out} --depfile ${out}.d ${script}
    DEPENDS lvrc ${script} ${R_DEPENDS}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${R_RC}"
    VERBATIM)
  target_sources(${R_TARGET} PRIVATE ${out})
  set_source_files_properties(${out} TARGET_DIRECTORY ${R_TARGET} PROPERTIES
    INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/platform/kernel;${CMAKE_SOURCE_DIR}/platform/include")
endfunction()
