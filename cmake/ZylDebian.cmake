# The Debian packages, split as Debian splits a library: one package per runtime library,
# named after its soname (libzylobjects8.1, libzyldevices8.1), the module (libzylfilehandler),
# the development files (libzyl-dev) and the tool (zylhost), each stripped with its debug
# symbols in a -dbgsym package. They come from a build for the prefix /usr, the deb preset:
# there GNUInstallDirs puts the libraries in the multiarch directory (lib/x86_64-linux-gnu),
# and the packages carry their copyright and changelog under their own names.
# The Windows .zip and the .tar.gz are set up in ZylPackage.cmake.

set(ZYL_DEBIAN_DEFAULT OFF)
if(NOT WIN32 AND CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND CMAKE_LIBRARY_ARCHITECTURE)
  find_program(ZYL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(ZYL_DPKG_SHLIBDEPS)
    set(ZYL_DEBIAN_DEFAULT ON)
  endif()
endif()
option(ZYL_DEBIAN_PACKAGE "Make the Debian packages (a build for the prefix /usr)"
  ${ZYL_DEBIAN_DEFAULT})
set(ZYL_DEBIAN_MAINTAINER "ZYL file handler maintainers <zyl-maintainers@lists.example.org>"
  CACHE STRING "The Maintainer of the Debian packages: a name and an address")

set(ZYL_DEBIAN_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(ZYL_DEBIAN_REVISION 1)
set(ZYL_DEBIAN_VERSION ${PROJECT_VERSION}-${ZYL_DEBIAN_REVISION})
# The install component of each package (ZylPackage.cmake): one for each installed library,
# named after it (ZYLObjects: zylobjects, the package libzylobjects8.1 after its soname
# libZYLObjects.so.8.1; the module, which has no versioned soname, libzylfilehandler), the
# development files and the tool.
set(ZYL_DEBIAN_LIBRARY_COMPONENTS "")
foreach(library IN LISTS ZYL_INSTALLED_LIBRARIES)
  string(TOLOWER ${library} component)
  list(APPEND ZYL_DEBIAN_LIBRARY_COMPONENTS ${component})
  if(library STREQUAL "ZYLFileHandler")
    set(ZYL_DEBIAN_NAME_${component} lib${component})
  else()
    set(ZYL_DEBIAN_NAME_${component} lib${component}${ZYL_DEBIAN_SOVERSION})
  endif()
endforeach()
set(ZYL_DEBIAN_COMPONENTS ${ZYL_DEBIAN_LIBRARY_COMPONENTS} dev tool)
set(ZYL_DEBIAN_NAME_dev libzyl-dev)
set(ZYL_DEBIAN_NAME_tool zylhost)

if(ZYL_DEBIAN_PACKAGE)
  # The changelog and the copyright file that every package carries, in Debian's formats.
  set(ZYL_DEBIAN_DIR ${PROJECT_BINARY_DIR}/debian)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP ZYL_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  else()
    # The release's own date, so that every build of it writes the same changelog.
    set(ZYL_DEBIAN_DATE "Sun, 03 Jan 2027 00:00:00 +0000")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${ZYL_DEBIAN_DIR}/changelog @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${ZYL_DEBIAN_DIR}/copyright COPYONLY)
  find_program(ZYL_GZIP gzip REQUIRED)
  execute_process(COMMAND ${ZYL_GZIP} -9nc ${ZYL_DEBIAN_DIR}/changelog
    OUTPUT_FILE ${ZYL_DEBIAN_DIR}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE ${ZYL_DEBIAN_DIR}/triggers "activate-noawait ldconfig\n")

  foreach(component IN LISTS ZYL_DEBIAN_COMPONENTS)
    install(FILES ${ZYL_DEBIAN_DIR}/copyright ${ZYL_DEBIAN_DIR}/changelog.Debian.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZYL_DEBIAN_NAME_${component}}
      COMPONENT ${component})
  endforeach()
  string(REGEX REPLACE "^/" "" ZYL_DEBIAN_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/libzylfilehandler.lintian-overrides.in
    ${ZYL_DEBIAN_DIR}/libzylfilehandler @ONLY)
  install(FILES ${ZYL_DEBIAN_DIR}/libzylfilehandler
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT zylfilehandler)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/reference.md
    ${PROJECT_SOURCE_DIR}/docs/guide.md
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZYL_DEBIAN_NAME_dev} COMPONENT dev)
endif()

# The CPack settings of the packages; called by ZylPackage.cmake before include(CPack).
macro(zyl_debian_cpack_settings)
  if(NOT ZYL_DEBIAN_PACKAGE)
    message(STATUS "Debian packages: not made by this build; the deb preset makes them "
      "(a build for the prefix /usr, with dpkg-shlibdeps)")
  else()
    list(APPEND CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZYL_DEBIAN_REVISION})
    set(CPACK_DEBIAN_PACKAGE_SOURCE zyl)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZYL_DEBIAN_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Our own libraries, which no installed package holds: dpkg-shlibdeps finds them in the
    # build and leaves them to the dependencies between the packages below.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
    # A shlibs file for each versioned library (the module has none: hosts load it by name).
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
    # Stripped binaries, their debug symbols in NAME-dbgsym (.ddeb); CPack's are repacked
    # as Debian's are (FixDebugPackages.cmake).
    set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/FixDebugPackages.cmake)
    # Each package's own synopsis: the archives' summary would otherwise head every one.
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/CPackProjectConfig.cmake)
    file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
      "if(CPACK_GENERATOR STREQUAL \"DEB\")\n  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY \"\")\nendif()\n")

    foreach(component IN LISTS ZYL_DEBIAN_COMPONENTS)
      string(TOUPPER ${component} upper)
      set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${ZYL_DEBIAN_NAME_${component}})
    endforeach()
    set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
    set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION devel)
    # Between the packages, each on the others of the same version: dpkg-shlibdeps knows
    # only the packages installed, and the tool loads the module at run time, which no
    # linker sees.
    # A library's package depends on those of the libraries before it in link order.
    set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
    set(earlier "")
    foreach(component IN LISTS ZYL_DEBIAN_LIBRARY_COMPONENTS)
      string(TOUPPER ${component} upper)
      set(CPACK_COMPONENT_${upper}_DEPENDS ${earlier})
      list(APPEND earlier ${component})
      # The libraries' packages let ldconfig run once through dpkg's trigger.
      set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION libs)
      set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
      # A library without a description of its own below gets this one.
      string(REGEX REPLACE "^zyl" "ZYL" name ${component})
      set(CPACK_COMPONENT_${upper}_DESCRIPTION "ZYL host library ${name} - shared library
The ${name} library of the ZYL host graphics system, which hosts and
their modules load at run time.")
    endforeach()
    set(CPACK_COMPONENT_DEV_DEPENDS ${ZYL_DEBIAN_LIBRARY_COMPONENTS})
    set(CPACK_COMPONENT_TOOL_DEPENDS ${ZYL_DEBIAN_LIBRARY_COMPONENTS})
    set(CPACK_DEBIAN_TOOL_PACKAGE_RECOMMENDS "bash-completion")

    set(CPACK_COMPONENT_ZYLOBJECTS_DESCRIPTION "ZYL host object model - shared library
The object model of the ZYL host graphics system: wide strings (KString),
array lists, the host heap, the class factory with its interned names, the
load-time version check and the ZYL::OS file helpers.
.
This package holds the shared library that hosts and their modules load at
run time.")
    set(CPACK_COMPONENT_ZYLDEVICES_DESCRIPTION "ZYL host device interfaces - shared library
The device library of the ZYL host graphics system: the IFileHandler and
IBinaryIOHandler interfaces, Sys::FileHandler() and the application's
temporary directory.
.
This package holds the shared library that hosts and their modules load at
run time.")
    set(CPACK_COMPONENT_ZYLTEXT_DESCRIPTION "ZYL host text conversions - shared library
Conversions between the system's text (the bytes of a POSIX name), UTF-8
and the ZYL host's KString by the file service's own mapping of names, so
that every name a host reads or prints names the very entry on disk.
.
This package holds the shared library that hosts load at run time.")
    set(CPACK_COMPONENT_ZYLFILEHANDLER_DESCRIPTION "ZYL file-service module
The plug-in module that gives the ZYL host graphics system its file service:
it finds shaders, shader includes and images by name along search paths,
gives each process a temporary directory of its own and sweeps what ended
processes left, copies, lists and deletes files and trees, and opens binary
streams that stay or go on close.
.
A host loads it by its name and takes its handler from the class factory,
where it is registered as FileHandler.")
    set(CPACK_COMPONENT_DEV_DESCRIPTION "ZYL host libraries and file-service module - development files
The headers of ZYLObjects, ZYLDevices, ZYLText and the ZYLFileHandler module,
the libraries' linker names, a CMake package (find_package(ZYL)) and pkg-config
files (ZYLObjects, ZYLDevices, ZYLText) for hosts built against them.
.
The guide and the reference of the file service are in
/usr/share/doc/libzyl-dev.")
    set(CPACK_COMPONENT_TOOL_DESCRIPTION "host tool for the ZYL file-service module
zylhost loads the module as a host does and runs its operations from the
command line, a script or an interactive shell: it lists, makes, copies and
deletes files and trees, finds a file as the search does with every
candidate explained, and watches and sweeps temporary storage. Names print
quoted as a shell reads them back, or NUL-separated or as JSON for scripts;
zylhost demo is a tour of each call a host makes.")
  endif()
endmacro()
