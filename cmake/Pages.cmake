# Builds the pages (frontend/, Vite) and embeds every file of frontend/dist
# byte for byte into the library tavrin_pages, through an assembler .incbin
# table: fast to compile whatever the size of the pages.
set(TAVRIN_FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend)
set(TAVRIN_DIST_DIR ${TAVRIN_FRONTEND_DIR}/dist)

file(GLOB_RECURSE TAVRIN_FRONTEND_SOURCES CONFIGURE_DEPENDS
  ${TAVRIN_FRONTEND_DIR}/app/*
  ${TAVRIN_FRONTEND_DIR}/shared/*
  ${TAVRIN_FRONTEND_DIR}/portal/*
  ${TAVRIN_FRONTEND_DIR}/admin/*
  ${TAVRIN_FRONTEND_DIR}/public/*
  ${TAVRIN_FRONTEND_DIR}/scripts/*
)
list(FILTER TAVRIN_FRONTEND_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")
list(APPEND TAVRIN_FRONTEND_SOURCES
  ${TAVRIN_FRONTEND_DIR}/package.json
  ${TAVRIN_FRONTEND_DIR}/package-lock.json
  ${TAVRIN_FRONTEND_DIR}/index.html
  ${TAVRIN_FRONTEND_DIR}/vite.config.ts
  ${TAVRIN_FRONTEND_DIR}/tsconfig.json
)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/pages)
# One stamp beside the page sources for every build tree: frontend/dist is
# shared, so the tree that builds first builds the pages and the sanitizer and
# Windows trees embed that same dist. (Outside dist, which is embedded whole.)
set(TAVRIN_PAGES_STAMP ${TAVRIN_FRONTEND_DIR}/node_modules/.cache/tavrin/pages.stamp)
# dist/index.html is an output too, so a removed dist is built again.
get_filename_component(TAVRIN_PAGES_STAMP_DIR ${TAVRIN_PAGES_STAMP} DIRECTORY)
add_custom_command(
  OUTPUT ${TAVRIN_PAGES_STAMP} ${TAVRIN_DIST_DIR}/index.html
  COMMAND npm run --silent build
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVRIN_PAGES_STAMP_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVRIN_PAGES_STAMP}
  WORKING_DIRECTORY ${TAVRIN_FRONTEND_DIR}
  DEPENDS ${TAVRIN_FRONTEND_SOURCES}
  COMMENT "Building the pages (frontend/dist)"
  VERBATIM)

set(TAVRIN_PAGES_S ${CMAKE_BINARY_DIR}/pages/embedded_pages.S)
set(TAVRIN_PAGES_CPP ${CMAKE_BINARY_DIR}/pages/embedded_pages_table.cpp)
add_custom_command(
  OUTPUT ${TAVRIN_PAGES_S} ${TAVRIN_PAGES_CPP}
  COMMAND ${CMAKE_COMMAND} -DDIR=${TAVRIN_DIST_DIR} -DOUT_S=${TAVRIN_PAGES_S} -DOUT_CPP=${TAVRIN_PAGES_CPP}
          -DFORMAT=$<IF:$<BOOL:${WIN32}>,PE,ELF>
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedTree.cmake
  DEPENDS ${TAVRIN_PAGES_STAMP} ${CMAKE_SOURCE_DIR}/cmake/EmbedTree.cmake
  COMMENT "Embedding frontend/dist"
  VERBATIM)

add_library(tavrin_pages STATIC
  ${TAVRIN_PAGES_S}
  ${TAVRIN_PAGES_CPP}
  ${CMAKE_SOURCE_DIR}/launcher/pages/embedded_pages.cpp)
target_link_libraries(tavrin_pages PUBLIC tavrin_launcher)
