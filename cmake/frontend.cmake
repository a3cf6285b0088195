# Winelib tree: the Win32 program tarnwick.exe (+ tarnwick.exe.so), compiled by
# wineg++ with resources from wrc, linked with the native core library.
if(NOT TARNWICK_BIN_DIR)
  set(TARNWICK_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
endif()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${TARNWICK_BIN_DIR})

find_program(WRC wrc REQUIRED)
include(${CMAKE_SOURCE_DIR}/cmake/warnings.cmake)

file(GLOB FRONTEND_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/shell/*.cpp ${CMAKE_SOURCE_DIR}/panel/*.cpp
     ${CMAKE_SOURCE_DIR}/skin/*.cpp)

# Resources: every .rc in resources/ (they may include PNGs and icons from there).
file(GLOB RC_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc)
file(GLOB_RECURSE RC_DEPENDS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set(RES_FILES "")
foreach(rc ${RC_FILES})
  get_filename_component(name ${rc} NAME_WE)
  set(res ${CMAKE_BINARY_DIR}/${name}.res)
  add_custom_command(OUTPUT ${res}
    COMMAND ${WRC} --nostdinc -I${CMAKE_SOURCE_DIR}/resources -I${CMAKE_SOURCE_DIR}
            -I/usr/include/wine/windows -I/usr/include/wine/wine/windows
            -o ${res} ${rc}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/resources
    DEPENDS ${rc} ${RC_DEPENDS}
    COMMENT "wrc ${name}.rc")
  set_source_files_properties(${res} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  list(APPEND RES_FILES ${res})
endforeach()

add_executable(tarnwick ${FRONTEND_SOURCES} ${RES_FILES})
set_target_properties(tarnwick PROPERTIES OUTPUT_NAME tarnwick.exe SUFFIX "")
target_include_directories(tarnwick PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/resources)
target_compile_definitions(tarnwick PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_options(tarnwick PRIVATE -municode -mwindows)
target_link_libraries(tarnwick PRIVATE ${TARNWICK_CORE_LIB} ${TARNWICK_FREEIMAGE_LIB}
                      -ltbb -lfftw3f_threads -lfftw3f -lpthread
                      -luser32 -lgdi32 -lcomctl32 -lcomdlg32 -lshell32 -lole32
                      -lgdiplus -luxtheme -luuid -ladvapi32 -lkernel32)

# The localisation file goes beside the program. It is kept as UTF-8 in the sources
# and installed as UTF-16 (little-endian, with byte-order mark, CRLF lines), the
# encoding in which the Windows private-profile functions read and write non-ASCII
# texts.
set(LOC_SOURCE ${CMAKE_SOURCE_DIR}/resources/Tarnwick_loc.ini)
set(LOC_TARGET ${TARNWICK_BIN_DIR}/Tarnwick_loc.ini)
add_custom_command(OUTPUT ${LOC_TARGET}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_BIN_DIR}
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/install_localisation.sh ${LOC_SOURCE} ${LOC_TARGET}
  DEPENDS ${LOC_SOURCE} ${CMAKE_SOURCE_DIR}/tools/install_localisation.sh
  COMMENT "Tarnwick_loc.ini (UTF-16)")
add_custom_target(localisation ALL DEPENDS ${LOC_TARGET})

# The probe that the GUI tests use to read window and control states from outside.
add_executable(tarnwick-probe ${CMAKE_SOURCE_DIR}/tests/probe/probe.cpp)
set_target_properties(tarnwick-probe PROPERTIES OUTPUT_NAME tarnwick-probe.exe SUFFIX "")
target_compile_definitions(tarnwick-probe PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_link_options(tarnwick-probe PRIVATE -municode -mconsole)
target_link_libraries(tarnwick-probe PRIVATE -luser32 -lcomctl32 -lshlwapi -lkernel32)

# The skin's hooks and window procedure checked on real windows by a Winelib program of
# their own (run by tests/gui/skin_hooks_test.sh).
file(GLOB SKIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/skin/*.cpp)
add_executable(tarnwick-skin-harness ${CMAKE_SOURCE_DIR}/tests/skin_harness/skin_harness.cpp
               ${SKIN_SOURCES} ${CMAKE_SOURCE_DIR}/shell/resource_images.cpp
               ${CMAKE_SOURCE_DIR}/shell/image_rules.cpp ${RES_FILES})
set_target_properties(tarnwick-skin-harness PROPERTIES OUTPUT_NAME tarnwick-skin-harness.exe
                      SUFFIX "")
target_include_directories(tarnwick-skin-harness PRIVATE ${CMAKE_SOURCE_DIR}
                           ${CMAKE_SOURCE_DIR}/resources)
target_compile_definitions(tarnwick-skin-harness PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                           NOMINMAX)
target_compile_options(tarnwick-skin-harness PRIVATE -Wall)
target_link_options(tarnwick-skin-harness PRIVATE -municode -mconsole)
target_link_libraries(tarnwick-skin-harness PRIVATE ${TARNWICK_CORE_LIB} ${TARNWICK_FREEIMAGE_LIB}
                      -ltbb -lfftw3f_threads -lfftw3f -lpthread -luser32 -lgdi32 -lcomctl32
                      -lgdiplus -luxtheme -lole32 -luuid -lkernel32)

# The skin's painters checked pixel by pixel on real controls (run by
# tests/gui/skin_painters_test.sh).
add_executable(tarnwick-skin-paint-harness
               ${CMAKE_SOURCE_DIR}/tests/skin_paint_harness/skin_paint_harness.cpp
               ${SKIN_SOURCES} ${CMAKE_SOURCE_DIR}/shell/resource_images.cpp
               ${CMAKE_SOURCE_DIR}/shell/image_rules.cpp ${RES_FILES})
set_target_properties(tarnwick-skin-paint-harness PROPERTIES
                      OUTPUT_NAME tarnwick-skin-paint-harness.exe SUFFIX "")
target_include_directories(tarnwick-skin-paint-harness PRIVATE ${CMAKE_SOURCE_DIR}
                           ${CMAKE_SOURCE_DIR}/resources)
target_compile_definitions(tarnwick-skin-paint-harness PRIVATE UNICODE _UNICODE
                           WIN32_LEAN_AND_MEAN NOMINMAX)
target_compile_options(tarnwick-skin-paint-harness PRIVATE -Wall)
target_link_options(tarnwick-skin-paint-harness PRIVATE -municode -mconsole)
target_link_libraries(tarnwick-skin-paint-harness PRIVATE ${TARNWICK_CORE_LIB}
                      ${TARNWICK_FREEIMAGE_LIB} -ltbb -lfftw3f_threads -lfftw3f -lpthread
                      -luser32 -lgdi32 -lcomctl32 -lgdiplus -luxtheme -lole32 -luuid -lkernel32)
