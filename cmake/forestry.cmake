# forestry_module(NAME SOURCES... [LIBS ...]): a static library of our own code.
function(forestry_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_compile_options(${name} PRIVATE ${FORESTRY_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_LIBS})
endfunction()

# forestry_exports(MODULE SOURCES...): the flat C exports of MODULE, the functions the host
# calls. They form an object library of their own, MODULE_exports, that libforestry.so
# (library/CMakeLists.txt) links whole: nothing inside the library calls an export, so a static
# archive would drop them, and --exclude-libs would hide them. The tests link MODULE without its
# exports. The export boundary (core/export.h) runs each call through the window layer.
function(forestry_exports module)
  add_library(${module}_exports OBJECT ${ARGN})
  target_compile_options(${module}_exports PRIVATE ${FORESTRY_WARNINGS})
  target_link_libraries(${module}_exports PRIVATE ${module} fx_ui)
  set_target_properties(${module}_exports PROPERTIES AUTOMOC OFF)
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

# forestry_test(NAME [SLOW] [LOADS_LIBRARY] SOURCES... LIBS ... [DEPENDS ...]): a GoogleTest
# executable registered with CTest. Every test runs offscreen, with the staged application folder
# at hand. DEPENDS names the targets built before the test runs: the staged data
# (forestry_databases, forestry_schemas, forestry_report_templates) or helper programs.
# LOADS_LIBRARY: the test loads libforestry.so with dlopen, as the host does; the library is
# built first and its path is FORESTRY_LIBRARY.
function(forestry_test name)
  if(NOT FORESTRY_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SLOW;LOADS_LIBRARY" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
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
  if(T_LOADS_LIBRARY)
    list(APPEND T_DEPENDS forestry)
    target_compile_definitions(${name} PRIVATE FORESTRY_LIBRARY="$<TARGET_FILE:forestry>")
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  set(slow)
  if(T_SLOW)
    set(slow SLOW)
  endif()
  forestry_register_test(${name} ${slow}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FORESTRY_APP_DIR=${FORESTRY_APP_DIR}/")
endfunction()
