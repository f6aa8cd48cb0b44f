# The WebAssembly build (the web preset, through scripts/web.sh). Its libraries are built for
# WebAssembly from Debian's source packages into SKYROOK_WEB_PREFIX, with the header-only ones
# (the JSON reader, GLM, stb) copied beside them, so that no header of the host is ever seen.
set(SKYROOK_WEB_PREFIX "" CACHE PATH "where scripts/web.sh installed the WebAssembly libraries")
if(NOT EXISTS "${SKYROOK_WEB_PREFIX}/include/sqlite3.h")
  message(FATAL_ERROR "no WebAssembly libraries in '${SKYROOK_WEB_PREFIX}': build them with scripts/web.sh")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${SKYROOK_WEB_PREFIX}")
include_directories(SYSTEM "${SKYROOK_WEB_PREFIX}/include")

find_package(SQLite3 REQUIRED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set(ENV{PKG_CONFIG_LIBDIR} "${SKYROOK_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# The engine catches what leaves a hook (a missing reference in broken content) and goes on, so
# exceptions are caught in WebAssembly too (emscripten leaves them uncaught by default).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Two forms link from the same libraries: the executables (the game, its tools, the tests) play
# headless under node, reading content and keeping saves in the real file system; the page
# (web/, its targets marked SKYROOK_BROWSER_PAGE) runs in a browser.
foreach(_sky_node_option -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
  add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:SKYROOK_BROWSER_PAGE>>>:${_sky_node_option}>")
endforeach()

# The tests run under node (emscripten's own choice passes node a flag it no longer takes).
find_program(SKYROOK_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${SKYROOK_NODE}" CACHE FILEPATH "runs the tests' WebAssembly" FORCE)
