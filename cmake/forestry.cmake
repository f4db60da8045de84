# Several people build one tree at once: a source listed before it is written is skipped with
# a warning in a working build. The test build (FORESTRY_STRICT_SOURCES) fails on it instead.
option(FORESTRY_STRICT_SOURCES "Fail when a listed source file does not exist" OFF)
function(forestry_existing_sources out)
  set(found)
  foreach(src ${ARGN})
    if(IS_ABSOLUTE ${src})
      set(path ${src})
    else()
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(EXISTS ${path} OR src MATCHES "^\\$<")
      list(APPEND found ${src})
    elseif(FORESTRY_STRICT_SOURCES)
      message(FATAL_ERROR "Missing source file: ${path}")
    else()
      message(WARNING "Skipping missing source file: ${path}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# forestry_module(NAME SOURCES... [LIBS ...]): a static library of our own code.
function(forestry_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  forestry_existing_sources(M_SOURCES ${M_SOURCES})
  add_library(${name} STATIC ${M_SOURCES})
  target_compile_options(${name} PRIVATE ${FORESTRY_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_LIBS})
endfunction()

# forestry_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
# Every test runs offscreen, with the staged application folder at hand.
function(forestry_test name)
  if(NOT FORESTRY_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  forestry_existing_sources(T_SOURCES ${T_SOURCES})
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
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FORESTRY_APP_DIR=${FORESTRY_APP_DIR}/")
endfunction()
