# The level dialogs: Gray Balance to its dialog, a Test of Brightness & Contrast.
add_executable(tonelevel_bench tonelevel_bench.cpp)
target_link_libraries(tonelevel_bench PRIVATE lvviewscore lvadjust lvtesting)
target_include_directories(tonelevel_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/bench/imagestore
  ${CMAKE_SOURCE_DIR}/app/shell/tests ${CMAKE_SOURCE_DIR}/platform/kernel ${CMAKE_SOURCE_DIR}/platform/gdi)
lv_rc(TARGET tonelevel_bench RC ${CMAKE_SOURCE_DIR}/app/res/lumivex.rc INCLUDES ${CMAKE_SOURCE_DIR}/app/res)
lv_warnings(tonelevel_bench)
add_custom_target(bench_tonelevel
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/tlhome
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/tlhome/temp
  COMMAND ${CMAKE_COMMAND} -E env LUMIVEX_HOME=${CMAKE_CURRENT_BINARY_DIR}/tlhome
          TMPDIR=${CMAKE_CURRENT_BINARY_DIR}/tlhome/temp LUMIVEX_DISPLAY=headless $<TARGET_FILE:tonelevel_bench>
  DEPENDS tonelevel_bench USES_TERMINAL)
add_dependencies(bench bench_tonelevel)
