# The Print dialog, its Tile dialog and the page preview, played over real
# views with the dialogs' steps run from the frame's idle message.
lv_test(NAME print_dlg_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dlgtitle_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dlgprint_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dlgpreview_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dlgprintfixture.cpp
  LIBS lvprint lvcolor lvadjust lvselect lvimagestore lvfiles lvpaint lvconvert kmisc kvui lvkernel lvshell lvuser
    lvgdi lvbios lvtesting)
target_include_directories(print_dlg_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/kernel ${CMAKE_SOURCE_DIR}/platform/gdi
  ${CMAKE_SOURCE_DIR}/platform/bios ${CMAKE_SOURCE_DIR}/platform/user ${CMAKE_SOURCE_DIR}/app/shell/tests
  ${CMAKE_SOURCE_DIR}/app/imagestore/tests ${CMAKE_SOURCE_DIR}/app/convert ${CMAKE_SOURCE_DIR}/app/paint/ribbon
  ${CMAKE_SOURCE_DIR}/app/adjust/tune ${CMAKE_SOURCE_DIR}/app/files ${CMAKE_CURRENT_LIST_DIR})
# The dialogs measure titles and read pages on the platform's printers.
add_dependencies(print_dlg_tests ${LV_PRINTER_DRIVERS})
lv_rc(TARGET print_dlg_tests RC ${CMAKE_SOURCE_DIR}/app/res/lumivex.rc INCLUDES ${CMAKE_SOURCE_DIR}/app/res)
