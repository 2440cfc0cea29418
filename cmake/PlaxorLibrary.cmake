# The game's libraries: one a folder, each linking only the game libraries it may use (the floors
# of ENGINEERING.md's layout), so that the linker refuses an upward call and a test program links
# only what it tests.

# plaxor_library(NAME DIR [MORE_DIRS...] [USES LIB...] [PACKAGES TARGET...] [EXCLUDE SUBDIR...]):
# a static library from every .cpp and .c file under the folders, their subfolders included
# (main.cpp excluded; the subfolders named by EXCLUDE, relative to DIR, left out: they are
# libraries of their own). USES names the game libraries it may use directly (the ones below
# those come with them), PACKAGES the outside libraries. A folder with no sources yet gives an
# empty interface library that still carries its uses.
#
# Game libraries are linked whole (plaxor_link), so that the classes that only register
# themselves (level objects, game types) are never left out of a program.
function(plaxor_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;PACKAGES;EXCLUDE")
  set(srcs)
  foreach(d ${dir} ${arg_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  foreach(x ${arg_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${x}/")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    set(vis PUBLIC)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    set(vis INTERFACE)
  endif()
  plaxor_link(${name} ${vis} ${arg_USES})
  if(arg_PACKAGES)
    target_link_libraries(${name} ${vis} ${arg_PACKAGES})
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
  set_property(GLOBAL APPEND PROPERTY PLAXOR_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY PLAXOR_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY PLAXOR_USES_${name} ${arg_USES})
  set(PLAXOR_VIS ${vis} PARENT_SCOPE)
endfunction()

# plaxor_link(TARGET VISIBILITY LIB...): links the game libraries, each whole when it has sources.
# Every link of a game library goes through here, so that a library is linked the same way
# wherever it appears.
function(plaxor_link target vis)
  foreach(lib ${ARGN})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL STATIC_LIBRARY)
      target_link_libraries(${target} ${vis} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    else()
      target_link_libraries(${target} ${vis} ${lib})
    endif()
  endforeach()
endfunction()

# plaxor_allowed_libraries(LIB OUT): the game libraries LIB may use, itself included: its uses
# and, recursively, theirs.
function(plaxor_allowed_libraries lib out)
  set(result ${lib})
  get_property(uses GLOBAL PROPERTY PLAXOR_USES_${lib})
  foreach(u ${uses})
    plaxor_allowed_libraries(${u} sub)
    list(APPEND result ${sub})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# plaxor_tests(DIR LIBS... [SUPPORT LIB...]): one test program per tests/DIR/*.cpp file, linked with
# the game libraries it tests (and with the test-support libraries named after SUPPORT, linked as
# ordinary static libraries: a program takes from them only the fixtures it uses), each
# registered with CTest through GoogleTest's discovery. Files named *_window.cpp get the "window"
# label (they need Xvfb); *_slow.cpp get "slow" and start first. A line
# "// ctest-resource-lock: NAME" in a test file gives all of its tests the CTest resource lock
# NAME (tests that need a fixed port, for example, never run side by side).
function(plaxor_tests dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SUPPORT")
  set(libs ${arg_UNPARSED_ARGUMENTS})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  string(REPLACE "/" "_" prefix ${dir})
  foreach(src ${srcs})
    get_filename_component(base ${src} NAME_WE)
    set(target test_${prefix}_${base})
    add_executable(${target} ${src})
    plaxor_link(${target} PRIVATE ${libs})
    target_link_libraries(${target} PRIVATE ${arg_SUPPORT} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE
      PLAXOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PLAXOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # A program that links the real game types gets them under their level keywords: the test
    # fakes then leave those keywords alone (tests/core/fakes/FakeGameType.h).
    set(linked)
    foreach(lib ${libs})
      plaxor_allowed_libraries(${lib} sub)
      list(APPEND linked ${sub})
    endforeach()
    if(plaxor_gametypes IN_LIST linked)
      target_compile_definitions(${target} PRIVATE PLAXOR_LINKS_GAME_TYPES=1)
    endif()
    set(labels ${prefix})
    if(base MATCHES "_window$")
      list(APPEND labels window)
    endif()
    # Slow tests start first: a fresh build folder has no timings from an earlier run, and ctest
    # would otherwise start them in file order, at the end of the run.
    set(cost_property)
    if(base MATCHES "_slow$")
      list(APPEND labels slow)
      set(cost_property COST 1000)
    endif()
    set(locks)
    file(STRINGS ${src} lock_lines REGEX "^// ctest-resource-lock: ")
    foreach(line ${lock_lines})
      string(REGEX REPLACE "^// ctest-resource-lock: *" "" lock "${line}")
      string(STRIP "${lock}" lock)
      list(APPEND locks ${lock})
    endforeach()
    # The properties pass through three list expansions before they reach set_tests_properties
    # (gtest_discover_tests' argument parsing, the generated discovery script's, and its final
    # expansion of the property list), each taking one level of escapes: a list value with more
    # than one element must be escaped three times, or its second element becomes a property name.
    plaxor_escape_list(labels 3)
    set(lock_property)
    if(locks)
      plaxor_escape_list(locks 3)
      set(lock_property RESOURCE_LOCK "${locks}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES LABELS "${labels}" TIMEOUT 300 ${lock_property} ${cost_property})
  endforeach()
endfunction()

# plaxor_escape_list(VAR PASSES): escapes the list in VAR so that it stays one value through
# PASSES unquoted expansions (each turns "\\" into "\" and splits at an unescaped ";").
function(plaxor_escape_list var passes)
  set(value "${${var}}")
  foreach(pass RANGE 1 ${passes})
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE ";" "\\;" value "${value}")
  endforeach()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()
