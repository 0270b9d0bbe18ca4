# One helper adds every test, so that flags and registration are the same
# everywhere: fx_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
#
# GoogleTest is compiled from the sources Debian ships, with this build's own
# flags (so the -m32 and sanitizer builds get a matching library).
function(fx_use_gtest)
  if(TARGET gtest)
    return()
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own warnings are not this build's to fail on.
  foreach(target gtest gtest_main gmock gmock_main)
    get_target_property(options ${target} COMPILE_OPTIONS)
    list(REMOVE_ITEM options -Werror)
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
  endforeach()
endfunction()

function(fx_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  fx_use_gtest()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gmock gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  include(GoogleTest)
  # Tests find the built products through FX_BIN_DIR and the source tree's
  # fixtures through the FX_SOURCE_DIR definition. A test that hangs fails
  # after five minutes instead of holding the whole run.
  target_compile_definitions(${name} PRIVATE FX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(CMAKE_CROSSCOMPILING)
    # A Windows test program runs whole under FX_TEST_EMULATOR (Wine in the
    # session of the FX_TEST_FIXTURE fixture): one start of it, not one a test.
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${FX_TEST_EMULATOR}")
    target_link_options(${name} PRIVATE -static)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${FX_TEST_FIXTURE}" TIMEOUT 300)
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ENVIRONMENT "FX_BIN_DIR=${CMAKE_BINARY_DIR}/bin" TIMEOUT 300)
endfunction()
