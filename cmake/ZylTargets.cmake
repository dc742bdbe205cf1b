include(ZylVersionResource)

# What each binary that the package ships is, as its version resource says; every other
# program and DLL of the build is described by its name.
set(ZYL_DESCRIPTION_ZYLObjects "ZYL object-model library")
set(ZYL_DESCRIPTION_ZYLDevices "ZYL device library")
set(ZYL_DESCRIPTION_ZYLText "ZYL text conversions library")
set(ZYL_DESCRIPTION_ZYLFileHandler "ZYL file handler module")
set(ZYL_DESCRIPTION_zylhost "ZYL host tool")

# Settings that every target of our own shares: warnings are errors on both compilers.
function(zyl_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  get_target_property(type ${target} TYPE)
  if(WIN32)
    # Wide-character Win32 calls throughout; the headers stay lean.
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
    # Every DLL and program carries its version.
    if(type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      set(description "${ZYL_DESCRIPTION_${target}}")
      if(NOT description)
        set(description "ZYL ${target}")
      endif()
      zyl_version_resource(${target} "${description}")
    endif()
  endif()
  if(ZYL_MSVC_ABI)
    # The stack cookie (/GS) in every function with a buffer or an address-taken local, as
    # Microsoft's compiler puts it by default.
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
    zyl_msvc_runtime(${target})
  endif()
endfunction()

# The msvc-ABI build (toolchain/msvc-abi/windows-msvc-abi.cmake): each DLL and program gets
# the start-up and support code of toolchain/msvc-abi; programs, which are hosts, also Microsoft's C++ runtime
# DLL for dynamic_cast. The DLLs never ask an object for its type (a host's object may have
# no type information, and typeid's comparisons would be libstdc++'s inline ones over
# Microsoft's descriptors): without that runtime, a dynamic_cast or typeid in them fails to
# link.
function(zyl_msvc_runtime target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:zyl_msvc_dll_entry>)
    target_link_libraries(${target} PRIVATE zyl_msvc_runtime)
  elseif(type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE zyl_msvc_runtime ${ZYL_VCRUNTIME_IMPLIB})
    add_dependencies(${target} zyl_msvc_vcruntime_implib)
  else()
    return()
  endif()
  target_link_directories(${target} PRIVATE ${ZYL_MSVC_LIBRARY_DIR})
  # The load-config directory, which lets the loader make the stack cookie random. The
  # program database is named by its file name alone, so that the binary names no build
  # machine.
  target_link_options(${target} PRIVATE LINKER:/include:_load_config_used
    LINKER:/pdbaltpath:%_PDB%)
endfunction()
