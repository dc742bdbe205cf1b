# Settings that every target of our own shares: warnings are errors on both compilers.
function(zyl_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(WIN32)
    # Wide-character Win32 calls throughout; the headers stay lean.
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  endif()
  if(ZYL_MSVC_ABI)
    zyl_msvc_runtime(${target})
  endif()
endfunction()

# The msvc-ABI build (cmake/windows-msvc-abi.cmake): each DLL and program gets the start-up
# and support code of platform/msvc; programs, which are hosts, also Microsoft's C++ runtime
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
endfunction()
