# The Windows build's libraries, under the same target names the Linux build
# gets from find_package and pkg-config, so that the folders' lists name one
# set of targets. cpp-httplib, googletest and libsodium come from Debian's
# source packages (scripts/fetch-win-sources.sh, run here once per build
# tree); nlohmann-json is header-only.
set(TAVRIN_WIN_DEPS ${CMAKE_BINARY_DIR}/_deps)
if(NOT EXISTS ${TAVRIN_WIN_DEPS}/libsodium/lib/libsodium.a OR NOT EXISTS ${TAVRIN_WIN_DEPS}/include-httplib/httplib.h
   OR NOT EXISTS ${TAVRIN_WIN_DEPS}/src/googletest/.fetched OR NOT EXISTS ${TAVRIN_WIN_DEPS}/include-json/nlohmann)
  message(STATUS "Fetching the Windows build's library sources into ${TAVRIN_WIN_DEPS}")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-win-sources.sh ${TAVRIN_WIN_DEPS}
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "scripts/fetch-win-sources.sh failed (${fetch_result})")
  endif()
endif()

# Everything the Windows build links is static: tavrin.exe is one file that
# needs only the system's DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
# Threads get 8 MiB of stack, as on Linux (the PE default is 2 MiB). The
# HTTP library matches every request path against its route patterns with
# std::regex, which recurses once per character: with 2 MiB a path of about
# 5,000 characters, which any local web page can send to the loopback
# server, overflowed a worker's stack.
add_link_options(-Wl,--stack,8388608)
# UTF-8 inside, UTF-16 (the W functions) at every Win32 call; Windows 10 API.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# Test sources with many templates pass COFF's default section count.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wa,-mbig-obj>")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${TAVRIN_WIN_DEPS}/include-json)

add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
set_target_properties(PkgConfig::HTTPLIB PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${TAVRIN_WIN_DEPS}/include-httplib
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32")

add_library(PkgConfig::SODIUM STATIC IMPORTED)
set_target_properties(PkgConfig::SODIUM PROPERTIES
  IMPORTED_LOCATION ${TAVRIN_WIN_DEPS}/libsodium/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${TAVRIN_WIN_DEPS}/libsodium/include
  INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
  INTERFACE_LINK_LIBRARIES advapi32)

# GoogleTest and GMock from source, inside this tree (built once, then
# up to date like any other target).
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${TAVRIN_WIN_DEPS}/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest-build EXCLUDE_FROM_ALL SYSTEM)

# Windows tests run under Wine, in this tree's own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
