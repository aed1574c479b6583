# liblzma for the Windows builds, which Debian does not package for MinGW: built as a static
# library from Debian's source package of xz-utils, the same release as the native builds'
# liblzma-dev. scripts/fetch-xz-source.sh (run by scripts/install-deps.sh) unpacks it.
# Provides LibLZMA::LibLZMA, the name FindLibLZMA gives the native builds.
set(TESSARIN_XZ_SOURCE "${PROJECT_SOURCE_DIR}/build/deps/xz-utils" CACHE PATH
    "Unpacked source of xz-utils, for the Windows builds' liblzma")

function(tessarin_add_liblzma)
  if(NOT EXISTS "${TESSARIN_XZ_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "No xz-utils source in ${TESSARIN_XZ_SOURCE}: run scripts/fetch-xz-source.sh "
                        "(scripts/install-deps.sh runs it).")
  endif()
  # Static, so that the programs import no DLL of ours; the library alone, not its tests and
  # tools (EXCLUDE_FROM_ALL builds only what links to it).
  set(BUILD_SHARED_LIBS OFF)
  set(BUILD_TESTING OFF)
  add_subdirectory("${TESSARIN_XZ_SOURCE}" "${CMAKE_BINARY_DIR}/xz-utils" EXCLUDE_FROM_ALL)
  # Not our code: its warnings under our flags are noise.
  target_compile_options(liblzma PRIVATE -w)
  # Its users get LZMA_API_STATIC from its own build (lzma.h then asks for no DLL import),
  # but the headers only when installed.
  target_include_directories(liblzma SYSTEM INTERFACE "$<BUILD_INTERFACE:${TESSARIN_XZ_SOURCE}/src/liblzma/api>")
  add_library(LibLZMA::LibLZMA ALIAS liblzma)
endfunction()

tessarin_add_liblzma()
