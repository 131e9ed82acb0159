# One step of a selection drag with its pixels: a 1,000 x 1,000 mask
# selection of an RGB image at 1:1 on a real canvas; run with `make
# bench`. Its desktop home is private.
add_executable(dragstep_bench ${CMAKE_CURRENT_LIST_DIR}/dragstep_bench.cpp)
target_link_libraries(dragstep_bench PRIVATE lvviewscore lvselect lvtesting)
target_include_directories(dragstep_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/app/shell/tests
  ${CMAKE_SOURCE_DIR}/platform/kernel ${CMAKE_SOURCE_DIR}/platform/gdi)
lv_rc(TARGET dragstep_bench RC ${CMAKE_SOURCE_DIR}/app/res/lumivex.rc INCLUDES ${CMAKE_SOURCE_DIR}/app/res)
lv_warnings(dragstep_bench)
add_custom_target(bench_dragstep
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/draghome
  COMMAND ${CMAKE_COMMAND} -E env LUMIVEX_HOME=${CMAKE_CURRENT_BINARY_DIR}/draghome LUMIVEX_DISPLAY=headless
    $<TARGET_FILE:dragstep_bench>
  DEPENDS dragstep_bench USES_TERMINAL)
add_dependencies(bench bench_dragstep)
