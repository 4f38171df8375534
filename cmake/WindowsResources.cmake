# tavrin.exe's resources (icon, version information, application manifest)
# from the brand, its per-user installer, and their tests under Wine.
if(NOT TARGET tavrin)
  return()
endif()

# Brand values inside resource-script strings ("" is a quote there) and XML.
function(tavrin_rc_text out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\"\"" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
tavrin_rc_text(TAVRIN_RC_PUBLISHER "${TAVRIN_BRAND_PUBLISHER}")
tavrin_rc_text(TAVRIN_RC_DISPLAY_NAME "${TAVRIN_BRAND_DISPLAY_NAME}")
tavrin_rc_text(TAVRIN_RC_DESCRIPTION "${TAVRIN_BRAND_DESCRIPTION}")
tavrin_rc_text(TAVRIN_RC_COPYRIGHT "© ${TAVRIN_BRAND_PUBLISHER}")
string(REPLACE "&" "&amp;" TAVRIN_XML_DISPLAY_NAME "${TAVRIN_BRAND_DISPLAY_NAME}")

set(_res ${CMAKE_BINARY_DIR}/resources)
set(TAVRIN_RC_MANIFEST ${_res}/tavrin.exe.manifest)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tavrin.exe.manifest.in ${TAVRIN_RC_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tavrin.rc.in ${_res}/tavrin.rc @ONLY)

# windres straight from a custom command: the compile options of the C++
# targets are not resource-compiler options.
find_program(TAVRIN_WINDRES NAMES ${TAVRIN_MINGW_TRIPLET}-windres x86_64-w64-mingw32-windres REQUIRED)
add_custom_command(OUTPUT ${_res}/tavrin_resources.o
  COMMAND ${TAVRIN_WINDRES} --preprocessor=${CMAKE_C_COMPILER} --preprocessor-arg=-E
    --preprocessor-arg=-xc-header --preprocessor-arg=-DRC_INVOKED
    -O coff -i ${_res}/tavrin.rc -o ${_res}/tavrin_resources.o
  DEPENDS ${_res}/tavrin.rc ${TAVRIN_RC_MANIFEST} ${TAVRIN_BRAND_ICO} tavrin_brand_icons
  COMMENT "Resources of tavrin.exe")
# The program is defined in another folder, which sees no rule of this one:
# the object is linked by path after its own target has made it.
add_custom_target(tavrin_resources DEPENDS ${_res}/tavrin_resources.o)
add_dependencies(tavrin tavrin_resources)
target_link_libraries(tavrin PRIVATE ${_res}/tavrin_resources.o)
set_property(TARGET tavrin APPEND PROPERTY LINK_DEPENDS ${_res}/tavrin_resources.o)

# The installer of this tree's tavrin.exe, unsigned (a release signs the
# program first and builds its own: scripts/release.sh).
set(TAVRIN_INSTALLER ${CMAKE_BINARY_DIR}/installer/${TAVRIN_BRAND_PACKAGE_NAME}-${TAVRIN_BRAND_VERSION}-setup.exe)
add_custom_command(OUTPUT ${TAVRIN_INSTALLER}
  COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/windows/make-installer.sh ${TAVRIN_BRAND_DIR}
    $<TARGET_FILE:tavrin> ${TAVRIN_BRAND_ICO} ${TAVRIN_INSTALLER}
  DEPENDS tavrin ${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi
    ${CMAKE_SOURCE_DIR}/packaging/windows/make-installer.sh ${CMAKE_SOURCE_DIR}/packaging/brand.sh
    ${TAVRIN_BRAND_ICO}
  COMMENT "Installer ${TAVRIN_INSTALLER}")
add_custom_target(tavrin_installer DEPENDS ${TAVRIN_INSTALLER})
add_dependencies(tavrin_tests tavrin_installer)

# The built file read back, and the program started under Wine; then the
# installer run silently in a Wine prefix of its own.
add_test(NAME Release.WindowsResources
  COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/tests/windows_resources_test.sh $<TARGET_FILE:tavrin> ${TAVRIN_BRAND_DIR})
add_test(NAME Release.WindowsInstaller
  COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/tests/windows_installer_test.sh ${TAVRIN_INSTALLER} ${TAVRIN_BRAND_DIR}
    $<TARGET_FILE:tavrin> $<TARGET_FILE:tavrin_demo_game> ${TAVRIN_BRAND_ICO})
set_tests_properties(Release.WindowsResources Release.WindowsInstaller PROPERTIES TIMEOUT 300 LABELS release)
