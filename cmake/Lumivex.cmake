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

# lv_test_timeout(test seconds)
# A played test's time limit. The sanitizers make the program several times
# slower, so their build gives every limit LV_TEST_TIME_SCALE times as long.
if(LV_SANITIZE)
  set(LV_TEST_TIME_SCALE 4)
else()
  set(LV_TEST_TIME_SCALE 1)
endif()
function(lv_test_timeout test seconds)
  math(EXPR limit "${seconds} * ${LV_TEST_TIME_SCALE}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
endfunction()
