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
  add_library(${name} STATIC ${srcs})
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

# A test program is named <library>_<file stem>; the stems of one library stay unique across
# its sub-folders (file = class name makes them so), and a clash stops the configuration.
function(_qx_tests name private_deps)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  list(FILTER tests EXCLUDE REGEX "/tests/data/")
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    set(exe ${name}_${stem})
    if(TARGET ${exe})
      message(FATAL_ERROR "two test programs named ${exe}: rename ${t}")
    endif()
    add_executable(${exe} ${t})
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                      ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${exe} PRIVATE ${name} ${private_deps} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
      QX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      QX_DATA_DIR="${QX_DATA_DIR}")
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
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
