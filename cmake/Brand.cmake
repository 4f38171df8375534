# The launcher's brand (brand/<name>/brand.conf and icon.png): display name,
# publisher, version, package names, the built-in portal address and update
# key, and the icons made from one square PNG. Read at configure time; the
# icons are made at build time with ImageMagick.
#
# A value equal to the launcher's own default changes nothing in the code:
# Tavrin's brand (brand/default) builds the same program as no brand at all.
set(TAVRIN_BRAND_DIR ${CMAKE_SOURCE_DIR}/brand/default CACHE PATH "Brand folder (brand.conf, icon.png)")
get_filename_component(TAVRIN_BRAND_DIR "${TAVRIN_BRAND_DIR}" ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
set(_brand_conf ${TAVRIN_BRAND_DIR}/brand.conf)
set(TAVRIN_BRAND_ICON ${TAVRIN_BRAND_DIR}/icon.png)
if(NOT EXISTS ${_brand_conf} OR NOT EXISTS ${TAVRIN_BRAND_ICON})
  message(FATAL_ERROR "Brand folder ${TAVRIN_BRAND_DIR} needs brand.conf and icon.png")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_brand_conf})

# NAME=value lines; "#" lines and blank lines are comments.
file(STRINGS ${_brand_conf} _brand_lines ENCODING UTF-8 REGEX "^[A-Z0-9_]+=")
foreach(line IN LISTS _brand_lines)
  string(REGEX MATCH "^([A-Z0-9_]+)=(.*)$" _ "${line}")
  string(STRIP "${CMAKE_MATCH_2}" value)
  set(TAVRIN_BRAND_${CMAKE_MATCH_1} "${value}")
endforeach()

function(tavrin_brand_require key regex what)
  if(NOT "${TAVRIN_BRAND_${key}}" MATCHES "${regex}")
    message(FATAL_ERROR "${_brand_conf}: ${key} must be ${what} (is \"${TAVRIN_BRAND_${key}}\")")
  endif()
endfunction()
tavrin_brand_require(DISPLAY_NAME "^[^\"<>:/\\\\|?*]+$" "a name without \" < > : / \\ | ? *")
tavrin_brand_require(PUBLISHER "^[^\"<>]+$" "a name without \" < >")
tavrin_brand_require(DESCRIPTION "^[^\"<>]+$" "one line without \" < >")
tavrin_brand_require(PACKAGE_NAME "^[a-z0-9][a-z0-9-]+$" "lower-case letters, digits and -")
tavrin_brand_require(APP_ID "^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_-]*)+$" "a reverse-DNS identifier")
tavrin_brand_require(VERSION "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$" "up to four numbers separated by dots")
tavrin_brand_require(HOMEPAGE "^https?://[^\" <>]+$" "an http(s) address")
tavrin_brand_require(MAINTAINER "^[^<>\"]+ <[^<>@\" ]+@[^<> \"]+>$" "a name and <address>")
tavrin_brand_require(PORTAL_URL "^https?://[^\" <>]+$" "an http(s) address")
tavrin_brand_require(UPDATE_PUBLIC_KEY "^([A-Za-z0-9+/]+=?)?$" "empty or the base64 text of update-signing.pub")
tavrin_brand_require(UPDATE_FILE_NAME "^[^\"<>:/\\\\|?*]+$" "a file name")

# The four numbers Windows version resources take.
string(REPLACE "." ";" _brand_version_parts "${TAVRIN_BRAND_VERSION}")
list(APPEND _brand_version_parts 0 0 0)
list(SUBLIST _brand_version_parts 0 4 _brand_version_parts)
string(JOIN "," TAVRIN_BRAND_VERSION_COMMAS ${_brand_version_parts})
string(JOIN "." TAVRIN_BRAND_VERSION4 ${_brand_version_parts})

# Into the launcher, only where the brand differs from the launcher's own
# defaults (launcher/app_config.h, launcher/update_key/).
# tavrin_brand_define(<macro> <value> <launcher's default>): <macro> as a C
# string literal for every target, only when the value differs.
function(tavrin_brand_define macro value default)
  if(value STREQUAL default)
    return()
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  add_compile_definitions(${macro}="${value}")
endfunction()
tavrin_brand_define(TAVRIN_BUILTIN_API_BASE "${TAVRIN_BRAND_PORTAL_URL}" "http://127.0.0.1:8080/api")
tavrin_brand_define(TAVRIN_BUILTIN_APP_TITLE "${TAVRIN_BRAND_DISPLAY_NAME}" "Tavrin")
tavrin_brand_define(TAVRIN_BUILTIN_SELF_UPDATE_FILE "${TAVRIN_BRAND_UPDATE_FILE_NAME}" "Tavrin.exe")
if(NOT TAVRIN_BRAND_UPDATE_PUBLIC_KEY STREQUAL "")
  set(TAVRIN_UPDATE_PUBLIC_KEY "${TAVRIN_BRAND_UPDATE_PUBLIC_KEY}" CACHE STRING "" FORCE)
endif()

# The icons: a Windows .ico with the sizes 16 to 256 and the hicolor PNGs.
# /usr/local/bin may hold something else named `convert`: ImageMagick's own
# names first.
find_program(TAVRIN_IMAGEMAGICK NAMES magick convert-im6.q16 convert PATHS /usr/bin NO_DEFAULT_PATH)
set(TAVRIN_BRAND_ICON_SIZES 16 24 32 48 64 128 256)
set(TAVRIN_BRAND_ICO ${CMAKE_BINARY_DIR}/brand/${TAVRIN_BRAND_PACKAGE_NAME}.ico)
set(TAVRIN_BRAND_HICOLOR ${CMAKE_BINARY_DIR}/brand/hicolor)
set(_icon_outputs ${TAVRIN_BRAND_ICO})
foreach(size IN LISTS TAVRIN_BRAND_ICON_SIZES)
  list(APPEND _icon_outputs ${TAVRIN_BRAND_HICOLOR}/${size}x${size}/apps/${TAVRIN_BRAND_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${_icon_outputs}
  COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/make-icons.sh "${TAVRIN_IMAGEMAGICK}" ${TAVRIN_BRAND_ICON}
    ${TAVRIN_BRAND_ICO} ${TAVRIN_BRAND_HICOLOR} ${TAVRIN_BRAND_APP_ID} ${TAVRIN_BRAND_ICON_SIZES}
  DEPENDS ${TAVRIN_BRAND_ICON} ${CMAKE_SOURCE_DIR}/packaging/make-icons.sh
  COMMENT "Brand icons from ${TAVRIN_BRAND_ICON}")
add_custom_target(tavrin_brand_icons DEPENDS ${_icon_outputs})
