# kx_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable; its cases are registered with CTest one by one.
# Every test runs without a display and with a throwaway settings directory
# (tests/support sets KXPABX_HOME per test).
function(kx_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kx_test_support GTest::gtest_main GTest::gtest GTest::gmock Threads::Threads)
  # A test file may define its own main (Qt tests need an application object);
  # the linker then leaves gtest_main out.
  # Test code itself builds faster unoptimized; the code under test keeps its flags.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
