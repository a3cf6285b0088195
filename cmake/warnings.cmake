# Compiler warnings of both trees (native g++ and Winelib wineg++). The code builds
# without any of them, and TARNWICK_WERROR (on by default, and in CI) keeps it so.
# Turn it off to build with a newer compiler whose new warnings the code does not
# pass yet: cmake -DTARNWICK_WERROR=OFF.
option(TARNWICK_WERROR "Treat compiler warnings as errors" ON)
set(TARNWICK_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-qual -Wcast-align -Wformat=2 -Wimplicit-fallthrough -Wundef -Wmisleading-indentation)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TARNWICK_WARNINGS -Wduplicated-cond -Wduplicated-branches -Wlogical-op)
endif()
if(TARNWICK_WERROR)
  list(APPEND TARNWICK_WARNINGS -Werror)
endif()
add_compile_options(${TARNWICK_WARNINGS})
