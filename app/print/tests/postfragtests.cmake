# The PostScript fragments, pass-through and page set-up: sends captured by
# a test information context, and whole jobs on the PostScript printer
# rendered by Ghostscript.
file(GLOB postfrag_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/postfrag*_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/postsetup*_test.cpp)
lv_test(NAME postfrag_tests SOURCES ${postfrag_test_sources}
  LIBS lvprint lvshell lvimagestore lvcolor lvconvert lvadjust lvkernel lvuser lvgdi lvbios lvtesting)
target_include_directories(postfrag_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/kernel ${CMAKE_SOURCE_DIR}/platform/gdi
  ${CMAKE_SOURCE_DIR}/app/shell/tests ${CMAKE_SOURCE_DIR}/app/imagestore/tests ${CMAKE_SOURCE_DIR}/app/adjust/tune
  ${CMAKE_SOURCE_DIR}/platform/user ${CMAKE_SOURCE_DIR}/platform/gdi/tests ${CMAKE_SOURCE_DIR}/platform/print/tests
  ${CMAKE_CURRENT_LIST_DIR})
lv_rc(TARGET postfrag_tests RC ${CMAKE_SOURCE_DIR}/app/res/lumivex.rc INCLUDES ${CMAKE_SOURCE_DIR}/app/res)
add_dependencies(postfrag_tests ${LV_PRINTER_DRIVERS})
