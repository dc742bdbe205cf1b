# The Windows release .zip, laid out as a Windows developer unpacks it into a folder of its
# own (C:\zyl in README.txt and the guide): bin\, include\, lib\ and docs\ at its root, with
# README.txt and LICENSE beside them and no folder around them.
# README.txt tells the requirements of the DLLs in Microsoft's ABI, which are the release;
# the mingw-w64 build's archive, a test build, has the same layout without it.
if(ZYL_MSVC_ABI)
  # The cl line links the import library of every host library that a host includes.
  set(ZYL_README_IMPORT_LIBRARIES "")
  foreach(library ZYLDevices ZYLText ZYLObjects)
    if(TARGET ${library})
      string(APPEND ZYL_README_IMPORT_LIBRARIES " C:\\zyl\\lib\\${library}.lib")
    endif()
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/README.txt.in
    ${PROJECT_BINARY_DIR}/windows/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/windows/README.txt DESTINATION .)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
# The docs that README.txt names; guide.md and reference.md link only each other.
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/reference.md
  DESTINATION docs)

set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
