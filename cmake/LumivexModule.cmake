# Modules: libraries, plug-ins and programs built on the platform. Each has
# a .def file; lvdeftool turns it into the module's descriptor, which the
# module registers with the kernel as it is loaded.
#
#   lv_library(TARGET DEF file.def SOURCES ... [LIBS ...] [FILE KMISC.DLL] [OUTPUT_DIR dir])
#     a shared library, by default upper-case TARGET.DLL in ${LV_BIN_DIR}
#   lv_plugin(TARGET DEF file.def SOURCES ... [LIBS ...] [FILE KF2TGA.FIO])
#     a file-format plug-in, by default upper-case TARGET.FIO in ${LV_PLUGIN_DIR}
#   lv_program(TARGET DEF file.def SOURCES ... [LIBS ...] [FILE LUMIVEX.EXE]
#              [LAUNCHER name] [OUTPUT_DIR dir])
#     a program module, upper-case TARGET.EXE, which every instance loads a
#     private copy of; LAUNCHER adds the executable that starts it on a
#     desktop of its own.

set(LV_LAUNCHER_SOURCE ${CMAKE_SOURCE_DIR}/platform/launcher/launcher.cpp)

function(_lv_module kind ext defaultDir)
  cmake_parse_arguments(M "" "TARGET;DEF;FILE;OUTPUT_DIR;LAUNCHER" "SOURCES;LIBS" ${ARGN})
  if(NOT M_TARGET OR NOT M_DEF)
    message(FATAL_ERROR "lv module: TARGET and DEF are required")
  endif()
  if(NOT M_FILE)
    string(TOUPPER "${M_TARGET}${ext}" M_FILE)
  endif()
  if(NOT M_OUTPUT_DIR)
    set(M_OUTPUT_DIR ${defaultDir})
  endif()
  get_filename_component(def ${M_DEF} ABSOLUTE)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${M_TARGET}_module.cpp)
  add_custom_command(OUTPUT ${gen}
    COMMAND lvdeftool ${kind} ${def} ${gen} ${M_FILE}
    DEPENDS lvdeftool ${def}
    COMMENT "Module descriptor of ${M_FILE}"
    VERBATIM)
  set_source_files_properties(${gen} PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/platform/kernel)
  add_library(${M_TARGET} SHARED ${M_SOURCES} ${gen})
  string(REGEX REPLACE "\\.[^.]*$" "" base ${M_FILE})
  string(REGEX MATCH "\\.[^.]*$" suffix ${M_FILE})
  set_target_properties(${M_TARGET} PROPERTIES
    PREFIX "" OUTPUT_NAME ${base} SUFFIX "${suffix}"
    LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIR})
  target_link_libraries(${M_TARGET} PRIVATE lvkernel ${M_LIBS})
  # A module's references to its own functions bind inside it, so that no
  # module interposes on another; a program binds its data too, so that
  # each instance's copy uses its own globals.
  if(kind STREQUAL "program")
    target_link_options(${M_TARGET} PRIVATE -Wl,-Bsymbolic)
    # A program is loaded by the launcher with every library it needs
    # already linked: a missing symbol is a build error, not a failed start.
    # (Under the sanitizers their runtime comes from the executable.)
    if(NOT LV_SANITIZE)
      target_link_options(${M_TARGET} PRIVATE -Wl,--no-undefined)
    endif()
  else()
    target_link_options(${M_TARGET} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
  lv_warnings(${M_TARGET})
  if(M_LAUNCHER)
    add_executable(${M_LAUNCHER} ${LV_LAUNCHER_SOURCE})
    target_compile_definitions(${M_LAUNCHER} PRIVATE LV_PROGRAM_FILE="${M_FILE}")
    target_include_directories(${M_LAUNCHER} PRIVATE ${CMAKE_SOURCE_DIR}/platform/kernel)
    target_link_libraries(${M_LAUNCHER} PRIVATE lvkernel lvdisplay)
    set_target_properties(${M_LAUNCHER} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${M_OUTPUT_DIR})
    add_dependencies(${M_LAUNCHER} ${M_TARGET})
    lv_warnings(${M_LAUNCHER})
  endif()
endfunction()

function(lv_library)
  _lv_module(library .DLL ${LV_BIN_DIR} ${ARGN})
endfunction()

function(lv_plugin)
  _lv_module(library .FIO ${LV_PLUGIN_DIR} ${ARGN})
endfunction()

function(lv_program)
  _lv_module(program .EXE ${LV_BIN_DIR} ${ARGN})
endfunction()
