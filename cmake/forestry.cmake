# forestry_module(NAME SOURCES... [LIBS ...]): a static library of our own code.
function(forestry_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_compile_options(${name} PRIVATE ${FORESTRY_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_LIBS})
endfunction()

# forestry_register_test(NAME [SLOW] [SHARDS n] ENVIRONMENT ...): the test executable NAME as
# one CTest entry. All its tests run in one process, as they must be able to (each stands alone),
# which spares a process start and a leak scan per test; a failing test is named in the
# executable's own output. SLOW marks the executables that take long: label "slow" (ctest -LE
# slow leaves them out), room to finish, and a first place in a parallel run, where the rest fill
# the gaps. SHARDS splits an executable whose tests mostly wait into n entries NAME_1 … NAME_n
# (GoogleTest's sharding, every test in exactly one); not for executables that run themselves
# again as a child, which would inherit the shard.
function(forestry_register_test name)
  cmake_parse_arguments(R "SLOW" "SHARDS" "ENVIRONMENT" ${ARGN})
  if(NOT R_SHARDS OR R_SHARDS LESS 2)
    set(entries ${name})
    set(shards 1)
  else()
    set(entries)
    set(shards ${R_SHARDS})
    foreach(i RANGE 1 ${shards})
      list(APPEND entries ${name}_${i})
    endforeach()
  endif()
  set(index 0)
  foreach(entry IN LISTS entries)
    add_test(NAME ${entry} COMMAND ${name})
    set(environment ${R_ENVIRONMENT})
    if(shards GREATER 1)
      list(APPEND environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
    endif()
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment}")
    if(R_SLOW)
      set_tests_properties(${entry} PROPERTIES LABELS slow TIMEOUT 1500 COST 100)
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# forestry_test(NAME [SLOW] [SHARDS n] SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
# Every test runs offscreen, with the staged application folder at hand.
function(forestry_test name)
  if(NOT FORESTRY_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SLOW" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${FORESTRY_WARNINGS}
    -include ${PROJECT_SOURCE_DIR}/platform/testsupport/printers.h)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} fx_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    FORESTRY_APP_DIR="${FORESTRY_APP_DIR}/"
    FORESTRY_SOURCE_DIR="${PROJECT_SOURCE_DIR}/"
    FORESTRY_BINARY_DIR="${PROJECT_BINARY_DIR}/"
    FORESTRY_SEED_TEMPLATE="${PROJECT_BINARY_DIR}/testdata/forestry_template.db")
  set(slow)
  if(T_SLOW)
    set(slow SLOW)
  endif()
  if(T_SHARDS)
    list(APPEND slow SHARDS ${T_SHARDS})
  endif()
  forestry_register_test(${name} ${slow}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FORESTRY_APP_DIR=${FORESTRY_APP_DIR}/")
endfunction()
