# plaxor_library(NAME DIR [MORE_DIRS...]): a static library from every .cpp and .c file in the
# folders (main.cpp excluded). A folder with no sources yet gives an empty interface library.
function(plaxor_library name dir)
  set(srcs)
  foreach(d ${dir} ${ARGN})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    set(vis PUBLIC)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    set(vis INTERFACE)
  endif()
  set_property(GLOBAL APPEND PROPERTY PLAXOR_LIB_VIS_${name} ${vis})
  set(PLAXOR_VIS ${vis} PARENT_SCOPE)
endfunction()

# plaxor_tests(DIR LIBS...): one test program per tests/DIR/*.cpp file, each registered with CTest
# through GoogleTest's discovery. Files named *_window.cpp get the "window" label (they need Xvfb);
# *_slow.cpp get "slow".
function(plaxor_tests dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  string(REPLACE "/" "_" prefix ${dir})
  foreach(src ${srcs})
    get_filename_component(base ${src} NAME_WE)
    set(target test_${prefix}_${base})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE
      PLAXOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PLAXOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set(labels ${prefix})
    if(base MATCHES "_window$")
      list(APPEND labels window)
    endif()
    if(base MATCHES "_slow$")
      list(APPEND labels slow)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES LABELS "${labels}" TIMEOUT 300)
  endforeach()
endfunction()
