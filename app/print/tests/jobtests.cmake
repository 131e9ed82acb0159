# The print job's tests: the band writers, marks and spooler jobs on the
# LVTEST printer, whose pages netpbm reads back, and the job's dispatch.
file(GLOB job_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/job*_test.cpp)
lv_test(NAME print_job_tests SOURCES ${job_test_sources}
  LIBS lvprint lvcolor lvadjust lvselect lvimagestore lvfiles lvpaint lvconvert kmisc kvui lvkernel lvshell lvuser
    lvgdi lvbios lvtesting)
target_include_directories(print_job_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/kernel ${CMAKE_SOURCE_DIR}/platform/gdi
  ${CMAKE_SOURCE_DIR}/platform/bios ${CMAKE_SOURCE_DIR}/platform/user ${CMAKE_SOURCE_DIR}/platform/print/tests ${CMAKE_SOURCE_DIR}/platform/gdi/tests
  ${CMAKE_SOURCE_DIR}/app/shell/tests ${CMAKE_SOURCE_DIR}/app/imagestore/tests ${CMAKE_SOURCE_DIR}/app/convert
  ${CMAKE_SOURCE_DIR}/app/paint/ribbon ${CMAKE_SOURCE_DIR}/app/adjust/tune ${CMAKE_SOURCE_DIR}/app/files
  ${CMAKE_CURRENT_LIST_DIR})
lv_rc(TARGET print_job_tests RC ${CMAKE_SOURCE_DIR}/app/res/lumivex.rc INCLUDES ${CMAKE_SOURCE_DIR}/app/res)
add_dependencies(print_job_tests ${LV_PRINTER_DRIVERS})

# The PostScript image senders and page drivers on the PostScript printer,
# their jobs rendered by Ghostscript.
file(GLOB post_image_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/postimage*_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/postpage*_test.cpp)
lv_test(NAME print_postimage_tests SOURCES ${post_image_test_sources}
  LIBS lvprint lvcolor lvadjust lvselect lvimagestore lvfiles lvpaint lvconvert kmisc kvui lvkernel lvshell lvuser
    lvgdi lvbios lvtesting)
target_include_directories(print_postimage_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/kernel
  ${CMAKE_SOURCE_DIR}/platform/gdi ${CMAKE_SOURCE_DIR}/platform/bios ${CMAKE_SOURCE_DIR}/platform/user
  ${CMAKE_SOURCE_DIR}/platform/print/tests ${CMAKE_SOURCE_DIR}/platform/gdi/tests ${CMAKE_SOURCE_DIR}/app/shell/tests
  ${CMAKE_SOURCE_DIR}/app/imagestore/tests ${CMAKE_SOURCE_DIR}/app/convert ${CMAKE_SOURCE_DIR}/app/paint/ribbon
  ${CMAKE_SOURCE_DIR}/app/adjust/tune ${CMAKE_SOURCE_DIR}/app/files ${CMAKE_SOURCE_DIR}/app/color ${CMAKE_CURRENT_LIST_DIR})
lv_rc(TARGET print_postimage_tests RC ${CMAKE_SOURCE_DIR}/app/res/lumivex.rc INCLUDES ${CMAKE_SOURCE_DIR}/app/res)
add_dependencies(print_postimage_tests ${LV_PRINTER_DRIVERS})
