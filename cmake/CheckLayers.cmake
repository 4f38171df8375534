# cmake -DROOT=<source dir> -P cmake/CheckLayers.cmake
#
# The include arrows between the C++ folders run one way: each folder below
# includes only from the folders listed for it (tests and test support
# included). game/ sees of the launcher only the types a GameEnv hands it;
# the programs bind game operations to the shell (programs/wiring/). The
# HTTP and SHA-256 back ends sit with the platform layer, so core's list of
# sources names none of them. Fails with every offending line.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source dir> -P CheckLayers.cmake")
endif()

# folder -> the include prefixes it may use besides its own
set(allowed_core "")
set(allowed_platform "core/")
set(allowed_manifest "core/;platform/")
set(allowed_launcher "core/;platform/;manifest/")
set(allowed_game "core/;platform/;manifest/;launcher/app_config.h;launcher/cancel_slot.h;launcher/progress.h")
set(allowed_server "core/;platform/;manifest/")
set(project_dirs core platform manifest launcher game programs server integration bench fuzz)

set(faults "")
foreach(folder core platform manifest launcher game server)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
      string(REGEX MATCH "^[^/]+" top "${target}")
      if(NOT top IN_LIST project_dirs OR top STREQUAL folder)
        continue()
      endif()
      set(ok FALSE)
      foreach(prefix IN LISTS allowed_${folder})
        string(FIND "${target}" "${prefix}" at)
        if(at EQUAL 0 AND (prefix MATCHES "/$" OR target STREQUAL prefix))
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND faults "  ${file}: #include \"${target}\" (${folder}/ may include only its own files and: ${allowed_${folder}})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

file(READ ${ROOT}/core/CMakeLists.txt core_list)
string(TOLOWER "${core_list}" core_list)
foreach(backend winhttp bcrypt curl openssl)
  if(core_list MATCHES "[a-z0-9_/]*${backend}[a-z0-9_]*\\.cpp")
    string(APPEND faults "  core/CMakeLists.txt compiles ${CMAKE_MATCH_0}: the ${backend} back end belongs to platform/\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layers:\n${faults}")
endif()
message(STATUS "Layers: every include runs the allowed way")
