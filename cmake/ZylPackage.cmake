# The installed package: headers, the three libraries, the host tool and a CMake package
# that a host finds with find_package(ZYL CONFIG) and uses through ZYL::Objects,
# ZYL::Devices and ZYL::FileHandler.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS ZYLObjects ZYLDevices ZYLFileHandler EXPORT ZYLTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS zylhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES
  ${PROJECT_SOURCE_DIR}/host/objects/include/ZYLObjects.h
  ${PROJECT_SOURCE_DIR}/host/devices/include/ZYLDevices.h
  ${PROJECT_SOURCE_DIR}/filehandler/include/ZYLFileHandler.h
  ${PROJECT_SOURCE_DIR}/filehandler/include/ZYLFileHandlerExport.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY
  ${PROJECT_SOURCE_DIR}/host/objects/include/zyl
  ${PROJECT_SOURCE_DIR}/host/devices/include/zyl
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(ZYL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZYL)
install(EXPORT ZYLTargets NAMESPACE ZYL:: DESTINATION ${ZYL_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZYLConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZYLConfig.cmake INSTALL_DESTINATION ${ZYL_PACKAGE_DIR})
# A host built against 8.1 works with any 8.1 build, as the load-time version check says.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZYLConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZYLConfig.cmake ${PROJECT_BINARY_DIR}/ZYLConfigVersion.cmake
  DESTINATION ${ZYL_PACKAGE_DIR})

# The msvc-ABI build's program databases beside the DLLs and the tool, for a host
# developer's debugger.
if(ZYL_MSVC_ABI)
  foreach(target ZYLObjects ZYLDevices ZYLFileHandler zylhost)
    install(FILES $<TARGET_PDB_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} OPTIONAL)
  endforeach()
endif()
