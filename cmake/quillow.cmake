# Helpers shared by every folder's CMakeLists.

# quillow_add_test(NAME SOURCES src... LIBS lib... [LABELS label...])
# A GoogleTest executable whose tests CTest lists one by one.
# Does nothing when BUILD_TESTING is off.
function(quillow_add_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(props "")
  if(ARG_LABELS)
    set(props PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30 ${props})
endfunction()

# quillow_add_benchmark(NAME SOURCES src... LIBS lib...)
# Built only by the `benchmarks` target (make bench), into build/bench/.
function(quillow_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY QUILLOW_BENCHMARKS ${name})
endfunction()

function(quillow_finish_benchmarks)
  get_property(benches GLOBAL PROPERTY QUILLOW_BENCHMARKS)
  add_custom_target(benchmarks)
  if(benches)
    add_dependencies(benchmarks ${benches})
  endif()
endfunction()
