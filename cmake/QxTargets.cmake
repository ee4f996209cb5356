# Helpers that give every directory the same shape:
#   include/<name>/...   public headers (sub-folders by concern where a library is large)
#   src/...              sources of the static library and its private headers
#   tests/**/*.cpp       one GoogleTest program per file, sub-folders mirroring include/
#                        (fixtures in tests/data, shared test headers in tests/)
#   bench/*.cpp          one Google Benchmark program per file
#   fuzz/*.cpp           one libFuzzer target per file (only with QX_FUZZ)

# qx_library(<name> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#   DEPS: libraries the public headers need; PRIVATE_DEPS: libraries only the sources use.
function(qx_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  # Static libraries; the sanitizer build links them shared (QX_SHARED_LIBS) so that its
  # instrumented code is linked once, not into every test program.
  if(QX_SHARED_LIBS)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE QX_DATA_DIR="${QX_DATA_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  # Tests, benchmarks and fuzz targets see the library from inside: its private headers
  # and its private dependencies.
  _qx_tests(${name} "${ARG_PRIVATE_DEPS}")
  _qx_benches(${name} "${ARG_PRIVATE_DEPS}")
  _qx_fuzzers(${name} "${ARG_PRIVATE_DEPS}")
endfunction()

# Every test program carries one CTest label, named on a line of its own in the test file:
#   // ctest-label: unit       fast, run in the normal and the sanitizer build (the default)
#   // ctest-label: heavy      solves, large files, end-to-end runs: normal build only
#   // ctest-label: sanitize   parsers, undo, ownership: always run under ASan and UBSan too
# The library's name is a second label, so `ctest -L sparamlib` runs one library's tests.
function(_qx_test_label file out)
  file(STRINGS ${file} tag REGEX "^// ctest-label: [a-z]+$" LIMIT_COUNT 1)
  if(tag)
    string(REGEX REPLACE "^// ctest-label: " "" tag "${tag}")
    if(NOT tag MATCHES "^(unit|heavy|sanitize)$")
      message(FATAL_ERROR "${file}: unknown ctest-label '${tag}' (unit, heavy or sanitize)")
    endif()
  else()
    set(tag unit)
  endif()
  set(${out} ${tag} PARENT_SCOPE)
endfunction()

# A test program is named <library>_<file stem>; the stems of one library stay unique across
# its sub-folders (file = class name makes them so), and a clash stops the configuration.
# The precompiled header of the test framework, made once for every test program of the build
# (its carrier is an object library with nothing but the framework).
function(_qx_test_pch test_opts)
  if(TARGET qx_testpch)
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/qx_testpch.cpp "// precompiled-header carrier\n")
  add_library(qx_testpch OBJECT ${CMAKE_BINARY_DIR}/qx_testpch.cpp)
  target_link_libraries(qx_testpch PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(qx_testpch PRIVATE ${test_opts})
  target_precompile_headers(qx_testpch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  # The header must be compiled as the programs that use it are: position-independent
  # executable code, not the -fPIC of an object library.
  set_target_properties(qx_testpch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  if(CMAKE_POSITION_INDEPENDENT_CODE)
    target_compile_options(qx_testpch PRIVATE -fPIE)
  endif()
endfunction()

function(_qx_tests name private_deps)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  list(FILTER tests EXCLUDE REGEX "/tests/data/")
  if(NOT tests)
    return()
  endif()
  # The library's name is the second label of every test of its directory (a list given to
  # the discovered tests' LABELS property would be split into separate properties).
  set_property(DIRECTORY APPEND PROPERTY LABELS ${name})
  set(defs QX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data" QX_DATA_DIR="${QX_DATA_DIR}")
  set(libs ${name} ${private_deps} GTest::gtest GTest::gmock GTest::gtest_main)
  set(incs ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  # Test code is compiled without optimisation: it only drives the libraries (which keep
  # theirs), and it is most of what the build compiles. The test framework's headers are
  # parsed once per build through one shared precompiled header.
  set(test_opts ${QX_TEST_COMPILE_OPTIONS})
  if(QX_TEST_PCH)
    _qx_test_pch("${test_opts}")
  endif()
  foreach(t ${tests})
    _qx_test_label(${t} label)
    if(label STREQUAL "heavy" AND NOT QX_HEAVY_TESTS)
      continue()
    endif()
    get_filename_component(stem ${t} NAME_WE)
    set(exe ${name}_${stem})
    if(TARGET ${exe})
      message(FATAL_ERROR "two test programs named ${exe}: rename ${t}")
    endif()
    add_executable(${exe} ${t})
    target_include_directories(${exe} PRIVATE ${incs})
    target_link_libraries(${exe} PRIVATE ${libs})
    target_compile_definitions(${exe} PRIVATE ${defs})
    target_compile_options(${exe} PRIVATE ${test_opts})
    if(QX_TEST_PCH)
      target_precompile_headers(${exe} REUSE_FROM qx_testpch)
    endif()
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${label}")
  endforeach()
endfunction()

function(_qx_benches name private_deps)
  if(NOT QX_BENCH)
    return()
  endif()
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  foreach(b ${benches})
    get_filename_component(stem ${b} NAME_WE)
    add_executable(${name}_${stem} ${b})
    target_include_directories(${name}_${stem} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name}_${stem} PRIVATE ${name} ${private_deps} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()

function(_qx_fuzzers name private_deps)
  if(NOT QX_FUZZ)
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(stem ${f} NAME_WE)
    add_executable(${name}_${stem} ${f})
    target_include_directories(${name}_${stem} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name}_${stem} PRIVATE ${name} ${private_deps})
    target_link_options(${name}_${stem} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()
