# Where this project is another's subdirectory, the parent's find_package(ZYL ... CONFIG)
# finds this build instead of an installed package (cmake/ZYLConfigSubproject.cmake.in),
# with the same version rule.
include(CMakePackageConfigHelpers)

set(ZYL_SUBPROJECT_PACKAGE_DIR ${PROJECT_BINARY_DIR}/subproject-package)
set(ZYL_SUBPROJECT_COMPONENTS "")
foreach(target ZYLObjects ZYLDevices ZYLText ZYLFileHandlerHeaders ZYLFileHandler)
  if(TARGET ${target})
    get_target_property(name ${target} EXPORT_NAME)
    list(APPEND ZYL_SUBPROJECT_COMPONENTS ${name})
  endif()
endforeach()
list(SORT ZYL_SUBPROJECT_COMPONENTS)
string(REPLACE ";" ", " ZYL_SUBPROJECT_COMPONENTS "${ZYL_SUBPROJECT_COMPONENTS}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZYLConfigSubproject.cmake.in
  ${ZYL_SUBPROJECT_PACKAGE_DIR}/ZYLConfig.cmake @ONLY)
write_basic_package_version_file(${ZYL_SUBPROJECT_PACKAGE_DIR}/ZYLConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
set(ZYL_DIR ${ZYL_SUBPROJECT_PACKAGE_DIR} CACHE PATH "ZYL's package: this build" FORCE)
