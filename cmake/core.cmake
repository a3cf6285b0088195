# Native tree: core library, command-line tool, tests, benchmarks, and the
# Winelib front end as an external project.
set(TARNWICK_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${TARNWICK_BIN_DIR})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_package(Threads REQUIRED)
find_package(TBB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
find_library(FFTW3F_THREADS_LIB fftw3f_threads REQUIRED)
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIB freeimage REQUIRED)

include(${CMAKE_SOURCE_DIR}/cmake/warnings.cmake)

# AddressSanitizer and UndefinedBehaviorSanitizer over the core, the tests and the
# command-line tool (scripts/check-asan.sh, preset "asan"). Every report ends the
# program, so that a test fails on it. GCC's may-be-uninitialized analysis gives
# false warnings on instrumented code (in the standard library's <regex>): it stays
# on in the other builds.
option(TARNWICK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TARNWICK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()

# The portable core: every .cpp of picture/ and engine/.
file(GLOB CORE_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/picture/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.cpp)
add_library(tarnwick_core STATIC ${CORE_SOURCES})
target_include_directories(tarnwick_core PUBLIC ${CMAKE_SOURCE_DIR} ${FREEIMAGE_INCLUDE_DIR})
target_link_libraries(tarnwick_core PUBLIC ${FREEIMAGE_LIB} TBB::tbb PkgConfig::FFTW3F
                      ${FFTW3F_THREADS_LIB} Threads::Threads)
# Optimised in every build but Debug, which stays as it is for the debugger.
target_compile_options(tarnwick_core PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3> -march=x86-64-v2)

# The front end's pure decisions (parsers, geometry, naming rules): files named
# *_rules.cpp in shell/ and panel/. They include no Win32 header, so the native
# tests reach them; the Winelib tree compiles the same files into the program.
file(GLOB UI_RULES_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/shell/*_rules.cpp ${CMAKE_SOURCE_DIR}/panel/*_rules.cpp
     ${CMAKE_SOURCE_DIR}/skin/*_rules.cpp)
if(UI_RULES_SOURCES)
  add_library(tarnwick_ui_rules STATIC ${UI_RULES_SOURCES})
  target_include_directories(tarnwick_ui_rules PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(tarnwick_ui_rules PUBLIC tarnwick_core)
endif()

file(GLOB CLI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cli/*.cpp)
if(CLI_SOURCES)
  add_executable(tarnwick-cli ${CLI_SOURCES})
  target_link_libraries(tarnwick-cli PRIVATE tarnwick_core)
endif()

enable_testing()
add_subdirectory(tests)

file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE tarnwick_core)
  target_compile_options(${name} PRIVATE -O3)
endforeach()

option(TARNWICK_BUILD_FRONTEND "Build the Win32 front end with Winelib" ON)
if(TARNWICK_BUILD_FRONTEND)
  find_program(WINEGXX wineg++ REQUIRED)
  find_program(WINEGCC winegcc REQUIRED)
  include(ExternalProject)
  ExternalProject_Add(frontend
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/frontend
    CMAKE_ARGS -DTARNWICK_FRONTEND=ON
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DTARNWICK_WERROR=${TARNWICK_WERROR}
               -DCMAKE_CXX_COMPILER=${WINEGXX}
               -DCMAKE_C_COMPILER=${WINEGCC}
               -DTARNWICK_BIN_DIR=${TARNWICK_BIN_DIR}
               -DTARNWICK_CORE_LIB=$<TARGET_FILE:tarnwick_core>
               -DTARNWICK_FREEIMAGE_LIB=${FREEIMAGE_LIB}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    DEPENDS tarnwick_core)
endif()
