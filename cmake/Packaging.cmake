# The Debian packages (CPack): the desktop launcher as <package> with its
# desktop entry, hicolor icons and AppStream metadata, and the portal server
# as <package>-portal (with the service unit and the nginx example of
# deploy/ when the tree has them). `cpack -G DEB` in the build tree makes
# both; dependencies come from dpkg-shlibdeps.
# Only the plain build packages; the sanitizer and fuzz trees do not.
if(NOT TARGET tavrin OR NOT TARGET tavrin-portal OR TAVRIN_SANITIZE OR TAVRIN_FUZZ)
  return()
endif()

set(_pkg ${TAVRIN_BRAND_PACKAGE_NAME})
set(_out ${CMAKE_BINARY_DIR}/packaging)
string(REPLACE "&" "&amp;" TAVRIN_XML_DISPLAY_NAME "${TAVRIN_BRAND_DISPLAY_NAME}")
string(REPLACE "&" "&amp;" TAVRIN_XML_DESCRIPTION "${TAVRIN_BRAND_DESCRIPTION}")
string(REPLACE "&" "&amp;" TAVRIN_XML_PUBLISHER "${TAVRIN_BRAND_PUBLISHER}")
# The release's date (SOURCE_DATE_EPOCH when set: scripts/release.sh sets the
# last commit's).
string(TIMESTAMP TAVRIN_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TAVRIN_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)

configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/launcher.desktop.in ${_out}/${TAVRIN_BRAND_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/launcher.metainfo.xml.in
  ${_out}/${TAVRIN_BRAND_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/copyright.in ${_out}/copyright @ONLY)
foreach(component IN ITEMS launcher portal)
  if(component STREQUAL "launcher")
    set(TAVRIN_CHANGELOG_PACKAGE ${_pkg})
  else()
    set(TAVRIN_CHANGELOG_PACKAGE ${_pkg}-portal)
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/changelog.in ${_out}/${component}/changelog @ONLY)
  # Debian's form: gzip -9n (no name, no time stamp).
  add_custom_command(OUTPUT ${_out}/${component}/changelog.gz
    COMMAND gzip -9nkf ${_out}/${component}/changelog
    DEPENDS ${_out}/${component}/changelog)
  install(FILES ${_out}/copyright ${_out}/${component}/changelog.gz
    DESTINATION share/doc/${TAVRIN_CHANGELOG_PACKAGE} COMPONENT ${component})
endforeach()
add_custom_target(tavrin_package_files ALL
  DEPENDS ${_out}/launcher/changelog.gz ${_out}/portal/changelog.gz tavrin_brand_icons)

install(TARGETS tavrin RUNTIME DESTINATION bin COMPONENT launcher)
install(FILES ${_out}/${TAVRIN_BRAND_APP_ID}.desktop DESTINATION share/applications COMPONENT launcher)
install(FILES ${_out}/${TAVRIN_BRAND_APP_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT launcher)
install(DIRECTORY ${TAVRIN_BRAND_HICOLOR}/ DESTINATION share/icons/hicolor COMPONENT launcher)

install(TARGETS tavrin-portal RUNTIME DESTINATION bin COMPONENT portal)
file(GLOB _units ${CMAKE_SOURCE_DIR}/deploy/*.service)
file(GLOB _nginx ${CMAKE_SOURCE_DIR}/deploy/*nginx*)
if(_units)
  install(FILES ${_units} DESTINATION lib/systemd/system COMPONENT portal)
endif()
if(_nginx)
  install(FILES ${_nginx} DESTINATION share/doc/${_pkg}-portal/examples COMPONENT portal)
endif()

# cpack installs what is built; it does not build the whole tree (tests
# and benchmarks) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${_pkg})
set(CPACK_PACKAGE_VERSION ${TAVRIN_BRAND_VERSION})
set(CPACK_PACKAGE_VENDOR ${TAVRIN_BRAND_PUBLISHER})
set(CPACK_PACKAGE_CONTACT ${TAVRIN_BRAND_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL launcher portal)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TAVRIN_BRAND_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TAVRIN_BRAND_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_NAME ${_pkg})
# x11: Debian's games section is for the games themselves (in /usr/games).
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_LAUNCHER_DESCRIPTION "${TAVRIN_BRAND_DESCRIPTION}
The desktop launcher of ${TAVRIN_BRAND_DISPLAY_NAME}: it installs the game client, keeps it
current against the update host, starts it, updates itself and shows the
player portal in its own window.")
set(CPACK_DEBIAN_PORTAL_PACKAGE_NAME ${_pkg}-portal)
set(CPACK_DEBIAN_PORTAL_PACKAGE_SECTION net)
set(CPACK_COMPONENT_PORTAL_DESCRIPTION "Portal server of ${TAVRIN_BRAND_DISPLAY_NAME}
The portal API server the launcher talks to: accounts, news, payments,
launcher configuration, the operators' console API and the published
launcher and game updates.")
include(CPack)

# The packages made (cpack -B <folder>) and checked the way a release makes them: validators,
# lintian, an install into an empty root and a start of the installed
# launcher under Xvfb.
add_test(NAME Release.DebianPackages
  COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/tests/debian_packages_test.sh ${CMAKE_BINARY_DIR} ${TAVRIN_BRAND_DIR})
set_tests_properties(Release.DebianPackages PROPERTIES TIMEOUT 600 LABELS release)

# Authenticode signing with a throw-away certificate, and the self-update
# signature over the signed bytes.
tavrin_test(release_signing_test SOURCES ${CMAKE_SOURCE_DIR}/packaging/release_signing_test.cpp
  LIBS tavrin_manifest tavrin_core)
add_dependencies(release_signing_test tavrin-portal)
target_compile_definitions(release_signing_test PRIVATE TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  TAVRIN_PORTAL_PATH="$<TARGET_FILE:tavrin-portal>")
