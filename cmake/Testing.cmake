# The test helpers that each system has a form of its own of (tests/support/posix, tests/support/windows).
if(WIN32)
  set(QRV_TEST_SYSTEM_SUPPORT ${PROJECT_SOURCE_DIR}/tests/support/windows)
else()
  set(QRV_TEST_SYSTEM_SUPPORT ${PROJECT_SOURCE_DIR}/tests/support/posix)
endif()

# GoogleTest for the tests, with CMake's GoogleTest module. A cross build takes the target's package from its find
# root (the i386 sysroot); without one there (Windows) or without a find root (aarch64, where the host's package would
# be found) it builds GoogleTest from the distribution's sources.
macro(qrv_find_gtest)
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest REQUIRED)
  elseif(CMAKE_FIND_ROOT_PATH)
    find_package(GTest QUIET)
  endif()
  if(NOT GTest_FOUND)
    if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
      message(FATAL_ERROR "This cross build needs GoogleTest's sources in /usr/src/googletest (scripts/setup.sh "
        "installs them)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    # g++ 12 warns falsely inside GoogleTest's own string code.
    target_compile_options(gtest PRIVATE -Wno-restrict)
  endif()
  include(GoogleTest)
endmacro()

# The target that compiles GoogleTest's headers for every test, made with the first test.
function(qrv_gtest_precompiled_headers)
  if(TARGET qrv_gtest_headers)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/qrv_gtest_headers.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// GoogleTest's headers, compiled once for all tests.\n")
  add_executable(qrv_gtest_headers ${source})
  target_link_libraries(qrv_gtest_headers PRIVATE GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # The headers compiled once serve only files compiled alike: every test takes -pthread, which Aravis'
  # package gives the tests that use it.
  target_compile_options(qrv_gtest_headers PRIVATE -pthread)
  target_precompile_headers(qrv_gtest_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# qrv_add_gtest(<name> SOURCES ... [SEPARATE ...] [LIBS ...] [LABELS ...] [HEAVY ...])
# Every test case runs in its own process (gtest_discover_tests), so process-wide producer state never leaks.
# The sources are compiled in batches of eight, one file after another in one translation unit; SEPARATE names
# those among them whose file-local names clash with another's, compiled on their own. HEAVY names the test
# cases (GoogleTest filter patterns) that a sanitizer or an emulator slows far more than the rest: they get
# 600 seconds instead of 120.
function(qrv_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;SEPARATE;LIBS;LABELS;HEAVY" ${ARGN})
  # A folder still being written must not break the configure step of everybody else.
  foreach(source ${ARG_SOURCES})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    if(NOT EXISTS ${source})
      message(WARNING "${name}: ${source} does not exist yet; test skipped")
      return()
    endif()
  endforeach()
  # A Windows build has no Aravis: a test that evaluates documents through it is left out there.
  if(WIN32)
    foreach(genapi_library genapi_check gentl_genapi)
      if(genapi_library IN_LIST ARG_LIBS)
        return()
      endif()
    endforeach()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # With only the end-to-end tests (those of the loaded module), any other stays a target for its folder's
  # settings, neither built nor run.
  if(QRV_END_TO_END_TESTS_ONLY AND NOT "gentl_test_consumer" IN_LIST ARG_LIBS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  # Every test case starts its own process: under the address sanitizer a position-independent test spends most
  # of its start relocating the sanitizers' records of the checks, which a fixed-address link resolves at once.
  if(QRV_SANITIZE STREQUAL "address")
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  # GoogleTest's headers parsed once for all tests, by a target of nothing else, so that no test's own
  # definitions are baked into them.
  set(c_sources ${ARG_SOURCES})
  list(FILTER c_sources INCLUDE REGEX "\\.c$")
  if(NOT c_sources) # a C source cannot take the C++ headers: such a test parses them itself
    qrv_gtest_precompiled_headers()
    target_precompile_headers(${name} REUSE_FROM qrv_gtest_headers)
    target_compile_options(${name} PRIVATE -pthread)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  set_source_files_properties(${ARG_SEPARATE} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  # Names without the printed parameter (gtest prints a struct as its bytes, pointers included), so that a
  # test has the same name in every build: Suite/Test/<index or name given by the instantiation>.
  # Listing the tests may take an emulator several seconds on a cold start (cross builds run under qemu with
  # their libraries' whole dependency tree), beyond the default of five.
  set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  if(ARG_HEAVY)
    list(JOIN ARG_HEAVY ":" heavy)
    gtest_discover_tests(${name} ${discovery} TEST_FILTER "-${heavy}" PROPERTIES LABELS "${labels}" TIMEOUT 120)
    gtest_discover_tests(${name} ${discovery} TEST_FILTER "${heavy}"
                         PROPERTIES LABELS "${labels}" TIMEOUT 600)
  else()
    gtest_discover_tests(${name} ${discovery} PROPERTIES LABELS "${labels}" TIMEOUT 120)
  endif()
  foreach(label ${labels})
    set_property(GLOBAL APPEND PROPERTY QRV_TESTS_LABELLED_${label} ${name})
  endforeach()
endfunction()

# qrv_add_label_targets(<label>...): a target `tests_<label>` that builds only the tests of that label
# (and the producer module they load), so a run of one label does not compile the whole suite; and
# `tests_all` for the tests of all these labels, without benchmarks and tools.
function(qrv_add_label_targets)
  add_custom_target(tests_all)
  foreach(label ${ARGN})
    get_property(targets GLOBAL PROPERTY QRV_TESTS_LABELLED_${label})
    add_custom_target(tests_${label})
    add_dependencies(tests_all tests_${label})
    if(targets)
      add_dependencies(tests_${label} ${targets} qrv_virtcam)
    endif()
  endforeach()
endfunction()
