# Included by the top-level CMakeLists.txt when CMake runs with emscripten's toolchain:
# the browser build. libpng has no WebAssembly build here, and the host's CLI11 and
# threads are not in emscripten's sysroot: these empty targets stand in for them, and the layers take their browser variants instead (the WEB lists of
# their folders' CMakeLists.txt).

set(VANTOREL_WINDOW_BACKEND web CACHE STRING "" FORCE)
set(VANTOREL_TESTS OFF CACHE BOOL "" FORCE)
set(VANTOREL_BENCH OFF CACHE BOOL "" FORCE)

# Exceptions (the restart, the end of the program) must pass through frames that
# ASYNCIFY suspended and resumed: JavaScript-based exceptions do, wasm ones do not.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(PNG::PNG INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)  # the program, the ticks' passes too, runs on one thread

# CLI11 is header-only: its own folder alone goes on the include path, never the
# host's /usr/include as a whole.
find_path(VANTOREL_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(VANTOREL_CLI11_SHIM ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${VANTOREL_CLI11_SHIM})
file(CREATE_LINK ${VANTOREL_CLI11_INCLUDE}/CLI ${VANTOREL_CLI11_SHIM}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VANTOREL_CLI11_SHIM}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${VANTOREL_CLI11_SHIM})
