# forestry_module(NAME SOURCES... [LIBS ...]): a static library of our own code.
function(forestry_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_compile_options(${name} PRIVATE ${FORESTRY_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_LIBS})
endfunction()

# forestry_register_test(NAME [SLOW] ENVIRONMENT ...): the test executable NAME as one CTest
# entry. All its tests run in one process, as they must be able to (each stands alone), which
# spares a process start and a leak scan per test; a failing test is named in the executable's
# own output. SLOW marks the executables that take long: label "slow" (ctest -LE slow leaves them
# out), room to finish, and a first place in a parallel run, where the rest fill the gaps.
function(forestry_register_test name)
  cmake_parse_arguments(R "SLOW" "" "ENVIRONMENT" ${ARGN})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${R_ENVIRONMENT}")
  if(R_SLOW)
    set_tests_properties(${name} PROPERTIES LABELS slow TIMEOUT 1500 COST 100)
  endif()
endfunction()

# forestry_test(NAME [SLOW] SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
# Every test runs offscreen, with the staged application folder at hand.
function(forestry_test name)
  if(NOT FORESTRY_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SLOW" "" "SOURCES;LIBS" ${ARGN})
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
  forestry_register_test(${name} ${slow}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FORESTRY_APP_DIR=${FORESTRY_APP_DIR}/")
endfunction()
