# Helpers shared by every module's CMakeLists.txt.

# Warnings are errors on our own code, with g++ and clang alike.
function(lv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# lv_test(NAME name SOURCES ... [LIBS ...])
# A GoogleTest executable whose cases CTest lists one by one. Its main
# (tests/testmain.cpp) gives it a private LUMIVEX_HOME under the build tree
# and the headless screen, so tests never touch the user's desktop.
function(lv_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} lvtestmain GTest::gtest)
  lv_warnings(${T_NAME})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# Modules (.def export tables) and resources (.rc files).
include(LumivexModule OPTIONAL)
include(LumivexRc OPTIONAL)
