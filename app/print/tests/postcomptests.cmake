# The compressed image data's tests: streams through the PostScript
# printer, read back by Ghostscript, djpeg and an LZW decoder of their own.
file(GLOB postcomp_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/postcomp*_test.cpp)
lv_test(NAME print_postcomp_tests SOURCES ${postcomp_test_sources}
  LIBS lvprint lvcolor lvadjust lvselect lvimagestore lvfiles lvpaint lvconvert kmisc kvui lvkernel lvshell lvuser
    lvgdi lvbios lvtesting kf2jep kf2lzw)
target_include_directories(print_postcomp_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/kernel ${CMAKE_SOURCE_DIR}/platform/gdi
  ${CMAKE_SOURCE_DIR}/platform/bios ${CMAKE_SOURCE_DIR}/platform/user ${CMAKE_SOURCE_DIR}/platform/print/tests ${CMAKE_SOURCE_DIR}/platform/gdi/tests
  ${CMAKE_SOURCE_DIR}/app/shell/tests ${CMAKE_SOURCE_DIR}/app/imagestore/tests ${CMAKE_SOURCE_DIR}/app/convert
  ${CMAKE_SOURCE_DIR}/app/paint/ribbon ${CMAKE_SOURCE_DIR}/app/adjust/tune ${CMAKE_SOURCE_DIR}/app/files
  ${CMAKE_CURRENT_LIST_DIR})
lv_rc(TARGET print_postcomp_tests RC ${CMAKE_SOURCE_DIR}/app/res/lumivex.rc INCLUDES ${CMAKE_SOURCE_DIR}/app/res)
add_dependencies(print_postcomp_tests ${LV_PRINTER_DRIVERS})
