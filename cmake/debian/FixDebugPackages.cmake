# Run by CPack after it made the Debian packages, to finish them as Debian's own tools do:
# - A debug-symbol package (.ddeb): CPack writes its md5sums with the build's absolute
#   paths (dpkg checks them against the installed files, which lie elsewhere), leaves the
#   debug files executable and gives the package no documents. Debian's -dbgsym package
#   points its document directory at the package it belongs to, on which it depends, and
#   so carries that package's copyright and changelog.
# - A library's package: CPack adds a postinst and a postrm that run ldconfig; the package
#   has dpkg's ldconfig trigger (ZylDebian.cmake), which runs it once for every package
#   installed, so the scripts that do nothing else go.
find_program(DPKG_DEB dpkg-deb REQUIRED)

# Unpacks the package into root, lets the caller change it, packs it again in its place.
function(unpack package root)
  file(REMOVE_RECURSE ${root})
  get_filename_component(parent ${root} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${root} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(repack package root)
  file(REMOVE ${package})
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${root} ${package}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${root})
endfunction()

# The maintainer script as CPack writes it for ldconfig alone.
function(only_ldconfig script result)
  set(${result} FALSE PARENT_SCOPE)
  if(EXISTS ${script})
    file(READ ${script} text)
    if(text MATCHES "^#!/bin/sh\n+set -e\n+if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n\tldconfig\nfi\n*$")
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(directory ${package} DIRECTORY)
  set(root ${directory}/repack/unpacked)
  if(package MATCHES "/([^/_]+)-dbgsym_[^/]*\\.ddeb$")
    set(owner ${CMAKE_MATCH_1})
    unpack(${package} ${root})
    file(GLOB_RECURSE debug_files RELATIVE ${root} ${root}/usr/*)
    set(sums "")
    foreach(file IN LISTS debug_files)
      file(CHMOD ${root}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      file(MD5 ${root}/${file} sum)
      string(APPEND sums "${sum}  ${file}\n")
    endforeach()
    file(WRITE ${root}/DEBIAN/md5sums "${sums}")
    file(MAKE_DIRECTORY ${root}/usr/share/doc)
    file(CREATE_LINK ${owner} ${root}/usr/share/doc/${owner}-dbgsym SYMBOLIC)
    repack(${package} ${root})
  elseif(package MATCHES "\\.deb$")
    unpack(${package} ${root})
    set(changed FALSE)
    if(EXISTS ${root}/DEBIAN/triggers)
      file(READ ${root}/DEBIAN/triggers triggers)
      if(triggers MATCHES "activate-noawait ldconfig")
        foreach(script postinst postrm)
          only_ldconfig(${root}/DEBIAN/${script} redundant)
          if(redundant)
            file(REMOVE ${root}/DEBIAN/${script})
            set(changed TRUE)
          endif()
        endforeach()
      endif()
    endif()
    if(changed)
      repack(${package} ${root})
    else()
      file(REMOVE_RECURSE ${root})
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${directory}/repack)
