# Shared build rules: warnings, sanitizers, one library per folder, one test program per test folder.

option(QX_WERROR "Treat compiler warnings as errors" ON)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(QX_WERROR)
  add_compile_options(-Werror)
endif()
# Every function in a section of its own, so the program's link can place the code that runs at
# start-up together (see qx_order_startup_code).
add_compile_options(-ffunction-sections)

if(QX_FUZZ)
  # Every library carries coverage instrumentation so the fuzzers can steer into it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(QX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(QX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # With the sanitizers' instrumentation GCC's flow analysis reports uninitialized reads inside
  # the standard library and Boost (std::function, boost::optional) that cannot happen; the normal
  # build keeps the warning.
  add_compile_options(-Wno-maybe-uninitialized)
  if(QX_SANITIZE STREQUAL "thread")
    # GCC notes that ThreadSanitizer does not model the fences inside Boost.Asio and the standard
    # library: a remark on the tool, not on the code.
    add_compile_options(-Wno-tsan)
  endif()
endif()
if(QX_SANITIZE STREQUAL "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC notes that ThreadSanitizer cannot see the fences Boost.Asio's handlers use; it is a
  # limit of the instrumentation, not a fault of the code, and must not stop the build.
  add_compile_options(-Wno-tsan)
endif()

# qx_library(<target> [DEPS <targets...>])
# Builds every .cpp below the current folder into one static library.
function(qx_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources} ${headers})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)  # a folder that holds no code yet
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${target} ${scope} ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY QX_ALL_LIBS ${target})  # for fuzz targets and benchmarks
endfunction()

# qx_tests(<target> [DEPS <targets...>] [LABELS <labels...>])
# Builds every .cpp below the current test folder into one GoogleTest program run by CTest.
function(qx_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} qx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
      QX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
  # Labels go on the folder: every discovered test of this program carries them.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${ARG_LABELS})
endfunction()


# qx_export_http_socket(<target>)
# The program exports its CHttpSocket class to the modules it loads (the updater library links
# against it): the symbols of cmake/http_socket.exports go into the dynamic symbol table.
function(qx_export_http_socket target)
  target_link_options(${target} PRIVATE "-Wl,--dynamic-list=${PROJECT_SOURCE_DIR}/cmake/http_socket.exports")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/http_socket.exports)
endfunction()

# qx_order_startup_code(<target> <list>)
# Places the functions named in <list> (one a line, as scripts/startup-order writes them) side by
# side at the start of the program's code. Starting the program then maps those pages, instead of
# the code around every function it passes through on its way to the first window.
function(qx_order_startup_code target list)
  file(STRINGS ${list} names REGEX "^[A-Za-z_.$][A-Za-z0-9_.$]*$")
  set(script "/* Written by CMake from ${list}. */\nSECTIONS\n{\n  .text.startup_functions :\n  {\n")
  foreach(name ${names})
    string(APPEND script "    *(.text.${name} .text.startup.${name} .text.hot.${name})\n")
  endforeach()
  string(APPEND script "  }\n}\nINSERT BEFORE .text;\n")
  set(ld ${CMAKE_CURRENT_BINARY_DIR}/${target}_startup_functions.ld)
  file(CONFIGURE OUTPUT ${ld} CONTENT "${script}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  target_link_options(${target} PRIVATE "-Wl,-T,${ld}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ld})
endfunction()
