# The installed package: headers, the three libraries, the host tool and a CMake package
# that a host finds with find_package(ZYL CONFIG) and uses through ZYL::Objects,
# ZYL::Devices, ZYL::FileHandlerHeaders and ZYL::FileHandler. None of it exists when ZYL_INSTALL
# is off, as it is by default where this project is another's subdirectory.
if(NOT ZYL_INSTALL)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Each file belongs to a component, one per Debian package (ZylDebian.cmake): a runtime
# library each, the module, the development files (dev) and the tool. The archives hold
# every component. The libraries in link order, the module last.
set(ZYL_INSTALLED_LIBRARIES ZYLObjects ZYLDevices ZYLText ZYLFileHandler)
foreach(library IN LISTS ZYL_INSTALLED_LIBRARIES)
  string(TOLOWER "${library}" component)
  install(TARGETS ${library} EXPORT ZYLTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component} NAMELINK_COMPONENT dev
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
endforeach()
install(TARGETS ZYLFileHandlerHeaders EXPORT ZYLTargets COMPONENT dev)
install(TARGETS zylhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
# The tool's man page (tools/zylhost) and bash completion, where the build makes them.
if(TARGET zylhost_man)
  get_target_property(ZYL_ZYLHOST_PAGE zylhost_man ZYL_INSTALLED_PAGE)
  # OPTIONAL: a build of some targets alone (zylhost and the module) installs without it.
  install(FILES ${ZYL_ZYLHOST_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool
    OPTIONAL)
endif()
if(NOT WIN32)
  # Where bash-completion looks for a command's completion, below this install's prefix.
  set(ZYL_COMPLETIONS_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_get_variable(ZYL_BASH_COMPLETIONS bash-completion completionsdir)
    if(ZYL_BASH_COMPLETIONS MATCHES "^${CMAKE_INSTALL_PREFIX}/(.+)")
      set(ZYL_COMPLETIONS_DIR ${CMAKE_MATCH_1})
    endif()
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/tools/zylhost/zylhost.bash-completion
    DESTINATION ${ZYL_COMPLETIONS_DIR} RENAME zylhost COMPONENT tool)
endif()

install(FILES
  ${PROJECT_SOURCE_DIR}/host/objects/include/ZYLObjects.h
  ${PROJECT_SOURCE_DIR}/host/devices/include/ZYLDevices.h
  ${PROJECT_SOURCE_DIR}/host/text/include/ZYLText.h
  ${PROJECT_SOURCE_DIR}/filehandler/include/ZYLFileHandler.h
  ${PROJECT_SOURCE_DIR}/filehandler/include/ZYLFileHandlerExport.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(DIRECTORY
  ${PROJECT_SOURCE_DIR}/host/objects/include/zyl
  ${PROJECT_SOURCE_DIR}/host/devices/include/zyl
  ${PROJECT_SOURCE_DIR}/host/text/include/zyl
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

set(ZYL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZYL)
install(EXPORT ZYLTargets NAMESPACE ZYL:: DESTINATION ${ZYL_PACKAGE_DIR} COMPONENT dev)
# The C++ ABI that the binaries speak, which ZYLConfig.cmake compares with the consumer's:
# Linux (g++'s), Windows-MSVC (Microsoft's) or Windows-GNU (mingw-w64's g++).
if(ZYL_MSVC_ABI)
  set(ZYL_PACKAGE_ABI Windows-MSVC)
elseif(WIN32)
  set(ZYL_PACKAGE_ABI Windows-GNU)
else()
  set(ZYL_PACKAGE_ABI ${CMAKE_SYSTEM_NAME})
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZYLConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZYLConfig.cmake INSTALL_DESTINATION ${ZYL_PACKAGE_DIR})
# A host built against 8.1 works with any 8.1 build, as the load-time version check says.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZYLConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZYLConfig.cmake ${PROJECT_BINARY_DIR}/ZYLConfigVersion.cmake
  DESTINATION ${ZYL_PACKAGE_DIR} COMPONENT dev)

# The msvc-ABI build's program databases beside the DLLs and the tool, for a host
# developer's debugger.
if(ZYL_MSVC_ABI)
  foreach(target ZYLObjects ZYLDevices ZYLText ZYLFileHandler zylhost)
    install(FILES $<TARGET_PDB_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} OPTIONAL
      COMPONENT dev)
  endforeach()
endif()

# The Windows archive has a layout of its own (cmake/ZylPackageZip.cmake); the Debian
# packages carry their documents in their own names (ZylDebian.cmake).
include(ZylDebian)
if(WIN32)
  include(ZylPackageZip)
elseif(NOT ZYL_DEBIAN_PACKAGE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/docs/reference.md ${PROJECT_SOURCE_DIR}/docs/guide.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT dev)
endif()

# pkg-config files for hosts built with Make or Meson: ZYLObjects, ZYLDevices and ZYLText.
if(WIN32)
  set(ZYL_PC_MODULE ${CMAKE_INSTALL_BINDIR})
else()
  set(ZYL_PC_MODULE ${CMAKE_INSTALL_LIBDIR})
endif()
string(APPEND ZYL_PC_MODULE
  "/${CMAKE_SHARED_LIBRARY_PREFIX}ZYLFileHandler${CMAKE_SHARED_LIBRARY_SUFFIX}")
file(RELATIVE_PATH ZYL_PC_TO_PREFIX
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZYL_PC_TO_PREFIX "${ZYL_PC_TO_PREFIX}")
foreach(library ZYLObjects ZYLDevices ZYLText)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pkgconfig/${library}.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/${library}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${library}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

# Release archives of the installed tree, made by `cmake --build --preset NAME --target
# package`: a .tar.gz from the Linux build, a .zip from the Windows build, the Debian
# packages from the deb preset, in build/NAME/package/. Only the top-level project packs:
# inside another, CPack is theirs.
if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_PACKAGE_NAME ZYL)
  set(CPACK_PACKAGE_VENDOR "The ZYL file handler authors")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "ZYL file-handler module, the ZYLObjects and ZYLDevices host libraries and zylhost")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
  if(NOT WIN32) # the Windows archive's settings: cmake/ZylPackageZip.cmake
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})
    zyl_debian_cpack_settings()
  endif()
  set(CPACK_SOURCE_GENERATOR "")
  include(CPack)
endif()
