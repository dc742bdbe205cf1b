# Settings that every target of our own shares: warnings are errors on both compilers.
function(zyl_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(WIN32)
    # Wide-character Win32 calls throughout; the headers stay lean.
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  endif()
endfunction()
