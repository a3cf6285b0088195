# Windows tree (MinGW-w64 cross build, cmake/mingw-w64-x86_64.cmake): the native
# 64-bit programs tarnwick.exe (GUI) and tarnwick-cli.exe from the same sources as
# the other two trees, linked against the libraries that
# scripts/build-windows-deps.sh built (TARNWICK_WINDOWS_DEPS). FreeImage, its image
# libraries, zlib, FFTW and the C++ runtime are linked statically; oneTBB stays a DLL
# (libtbb12.dll), copied beside the programs.
set(TARNWICK_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${TARNWICK_BIN_DIR})

set(DEPS $ENV{TARNWICK_WINDOWS_DEPS})
if(NOT DEPS OR NOT EXISTS ${DEPS}/include/FreeImage.h)
  message(FATAL_ERROR "TARNWICK_WINDOWS_DEPS must name the folder that "
                      "scripts/build-windows-deps.sh printed")
endif()
set(MINGW_LIB /usr/${TARNWICK_MINGW}/lib)

# The portable core: every .cpp of picture/ and engine/, as in the native tree.
file(GLOB CORE_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/picture/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.cpp)
add_library(tarnwick_core STATIC ${CORE_SOURCES})
target_include_directories(tarnwick_core PUBLIC ${CMAKE_SOURCE_DIR} ${DEPS}/include)
# FreeImage is a static library here: its header must not declare dllimport.
# _FILE_OFFSET_BITS=64 gives stat() 64-bit file sizes (MinGW's default stat fails on
# files of 2 GiB and more).
target_compile_definitions(tarnwick_core PUBLIC FREEIMAGE_LIB TARNWICK_STATIC_TIFF
                           _FILE_OFFSET_BITS=64)
target_compile_options(tarnwick_core PRIVATE -O3 -march=x86-64-v2 -Wall -Wextra)
target_link_libraries(tarnwick_core PUBLIC
  ${DEPS}/lib/libfreeimage.a ${DEPS}/lib/libtiff.a ${DEPS}/lib/libpng16.a
  ${DEPS}/lib/libjpeg.a ${MINGW_LIB}/libz.a ${DEPS}/lib/libfftw3f.a
  ${DEPS}/lib/libtbb12.dll.a)

# One executable image each, with no MinGW runtime DLLs to ship.
set(STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# The programs' manifests declare UTF-8 as their code page (Windows 10 1903 and later,
# and Wine), so that the C library's narrow file functions, which the portable core
# uses with UTF-8 paths, and the command line's arguments handle every file name.
# tarnwick.exe's is the resources' manifest with that setting added; windres finds it
# in the build folder before resources/ (it is run there, with resources/ as an
# include folder).
set(UTF8_SETTING [=[
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>
    </windowsSettings>
  </application>
</assembly>]=])
set(MANIFEST_DIR ${CMAKE_BINARY_DIR}/manifests)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/resources/tarnwick.manifest)
file(READ ${CMAKE_SOURCE_DIR}/resources/tarnwick.manifest GUI_MANIFEST)
string(REPLACE "</assembly>" "${UTF8_SETTING}" GUI_MANIFEST "${GUI_MANIFEST}")
file(WRITE ${MANIFEST_DIR}/tarnwick.manifest "${GUI_MANIFEST}")
file(WRITE ${MANIFEST_DIR}/tarnwick-cli.manifest
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
     "  <assemblyIdentity type=\"win32\" name=\"Tarnwick.Cli\" version=\"2.2.0.0\" "
     "processorArchitecture=\"*\"/>\n${UTF8_SETTING}\n")
file(WRITE ${MANIFEST_DIR}/tarnwick-cli.rc "1 24 \"tarnwick-cli.manifest\"\n")

file(GLOB CLI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cli/*.cpp)
set(CLI_RES ${CMAKE_BINARY_DIR}/tarnwick-cli.res.o)
add_custom_command(OUTPUT ${CLI_RES}
  COMMAND ${CMAKE_RC_COMPILER} -O coff -o ${CLI_RES} tarnwick-cli.rc
  WORKING_DIRECTORY ${MANIFEST_DIR}
  DEPENDS ${MANIFEST_DIR}/tarnwick-cli.rc ${MANIFEST_DIR}/tarnwick-cli.manifest
  COMMENT "windres tarnwick-cli.rc")
set_source_files_properties(${CLI_RES} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
add_executable(tarnwick-cli ${CLI_SOURCES} ${CLI_RES})
target_link_libraries(tarnwick-cli PRIVATE tarnwick_core)
target_compile_options(tarnwick-cli PRIVATE -Wall -Wextra)
target_link_options(tarnwick-cli PRIVATE ${STATIC_RUNTIME} -mconsole)

# Resources: every .rc in resources/, compiled by windres.
file(GLOB RC_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc)
file(GLOB_RECURSE RC_DEPENDS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set(RES_FILES "")
foreach(rc ${RC_FILES})
  get_filename_component(name ${rc} NAME_WE)
  set(res ${CMAKE_BINARY_DIR}/${name}.res.o)
  add_custom_command(OUTPUT ${res}
    COMMAND ${CMAKE_RC_COMPILER} -I${CMAKE_SOURCE_DIR}/resources -I${CMAKE_SOURCE_DIR}
            -O coff -o ${res} ${rc}
    WORKING_DIRECTORY ${MANIFEST_DIR}
    DEPENDS ${rc} ${RC_DEPENDS} ${MANIFEST_DIR}/tarnwick.manifest
    COMMENT "windres ${name}.rc")
  set_source_files_properties(${res} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  list(APPEND RES_FILES ${res})
endforeach()

file(GLOB FRONTEND_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/shell/*.cpp ${CMAKE_SOURCE_DIR}/panel/*.cpp
     ${CMAKE_SOURCE_DIR}/skin/*.cpp)
add_executable(tarnwick WIN32 ${FRONTEND_SOURCES} ${RES_FILES})
target_include_directories(tarnwick PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/resources)
target_compile_definitions(tarnwick PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_options(tarnwick PRIVATE -Wall)
target_link_options(tarnwick PRIVATE ${STATIC_RUNTIME} -municode -mwindows)
target_link_libraries(tarnwick PRIVATE tarnwick_core
                      -luser32 -lgdi32 -lcomctl32 -lcomdlg32 -lshell32 -lole32
                      -lgdiplus -luxtheme -luuid -ladvapi32 -lkernel32)

# Beside the programs: oneTBB's DLL and the localisation file (UTF-16, as the
# Winelib tree installs it).
add_custom_command(OUTPUT ${TARNWICK_BIN_DIR}/libtbb12.dll
  COMMAND ${CMAKE_COMMAND} -E copy ${DEPS}/bin/libtbb12.dll ${TARNWICK_BIN_DIR}/libtbb12.dll
  DEPENDS ${DEPS}/bin/libtbb12.dll)
set(LOC_SOURCE ${CMAKE_SOURCE_DIR}/resources/Tarnwick_loc.ini)
set(LOC_TARGET ${TARNWICK_BIN_DIR}/Tarnwick_loc.ini)
add_custom_command(OUTPUT ${LOC_TARGET}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_BIN_DIR}
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/install_localisation.sh ${LOC_SOURCE} ${LOC_TARGET}
  DEPENDS ${LOC_SOURCE} ${CMAKE_SOURCE_DIR}/tools/install_localisation.sh)
add_custom_target(beside_programs ALL
                  DEPENDS ${TARNWICK_BIN_DIR}/libtbb12.dll ${LOC_TARGET})
