# The Windows release .zip, laid out as a Windows developer unpacks it into a folder of its
# own (C:\zyl in README.txt and the guide): bin\, include\, lib\ and docs\ at its root, with
# README.txt and LICENSE beside them and no folder around them.
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/README.txt.in
  ${PROJECT_BINARY_DIR}/windows/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION .)
# The docs that README.txt names; guide.md and reference.md link only each other.
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/reference.md
  DESTINATION docs)

set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
