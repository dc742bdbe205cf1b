# Checks that each DLL exports its classes' members under Microsoft's decorated names and
# that no name in its export or import tables is g++'s (Itanium, "_Z...").
#   cmake -DOBJDUMP=llvm-objdump "-DDLLS=a.dll;b.dll" -P ExportNames.cmake
foreach(dll IN LISTS DLLS)
  execute_process(COMMAND ${OBJDUMP} -p ${dll} RESULT_VARIABLE code OUTPUT_VARIABLE tables
    ERROR_VARIABLE errors)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${dll}: exit ${code}\n${errors}")
  endif()
  string(REGEX MATCH "[ \t]_Z[A-Za-z0-9_]+" itanium "${tables}")
  if(itanium)
    message(FATAL_ERROR "${dll} names${itanium}: g++'s ABI")
  endif()
  # e.g. ?Delete@IDelete@Objects@ZYL@@UEAAXXZ: a member of a class in the ZYL namespaces.
  if(NOT tables MATCHES "\\?[A-Za-z_][A-Za-z0-9_]*@[A-Za-z_][A-Za-z0-9_]*@[A-Za-z_@]*ZYL@@")
    message(FATAL_ERROR "${dll} exports no member under a Microsoft-decorated name")
  endif()
  message(STATUS "${dll}: Microsoft-decorated names only")
endforeach()
