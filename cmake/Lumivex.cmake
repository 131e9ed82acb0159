# Helpers shared by every module's CMakeLists.txt.

# Warnings are errors on our own code, with g++ and clang alike.
function(lv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# lv_test(NAME name SOURCES ... [LIBS ...] [ENV VAR=VALUE ...])
# A GoogleTest executable whose cases CTest lists one by one. Tests run in a
# private LUMIVEX_HOME under the build tree so they never touch the user's.
function(lv_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  lv_warnings(${T_NAME})
  set(home ${CMAKE_BINARY_DIR}/testhome/${T_NAME})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT "LUMIVEX_HOME=${home};LUMIVEX_DISPLAY=headless;LV_SOURCE_DIR=${CMAKE_SOURCE_DIR};LV_BIN_DIR=${LV_BIN_DIR};${T_ENV}")
endfunction()

# Modules (.def export tables) and resources (.rc files).
include(LumivexModule OPTIONAL)
include(LumivexRc OPTIONAL)
