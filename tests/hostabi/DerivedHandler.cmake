# zyl_add_derived_handler_test(VARIANT [NO_RTTI] [ASK_TYPE_NAMES]): the host program that
# derives its own handler (DerivedHandlerTest.cpp), built as one kind of host builds:
# NO_RTTI without run-time type information (-fno-rtti, Microsoft's /GR-), ASK_TYPE_NAMES
# (Microsoft's ABI only) asking its types for their names first.
set(ZYL_DERIVED_HANDLER_SOURCE ${CMAKE_CURRENT_LIST_DIR}/DerivedHandlerTest.cpp)

function(zyl_add_derived_handler_test variant)
  cmake_parse_arguments(PARSE_ARGV 1 ZYL "NO_RTTI;ASK_TYPE_NAMES" "" "")
  set(target derived_handler_${variant})
  add_executable(${target} ${ZYL_DERIVED_HANDLER_SOURCE})
  target_link_libraries(${target} PRIVATE ZYLFileHandler zyl_platform zyl_platform_tools)
  target_compile_definitions(${target} PRIVATE ZYL_HOST_VARIANT=${variant})
  if(ZYL_NO_RTTI)
    target_compile_options(${target} PRIVATE -fno-rtti)
    # UBSan's vptr check reads the dynamic type of each object that sanitized code calls a
    # member on from the object's type information, and a class built without any fails
    # every such check: with it on (linux-asan), this host cannot be run, and says so.
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*(undefined|vptr)" AND
       NOT CMAKE_CXX_FLAGS MATCHES "-fno-sanitize=[^ ]*vptr")
      target_compile_definitions(${target} PRIVATE ZYL_UNDER_VPTR_CHECK)
    endif()
  endif()
  if(ZYL_ASK_TYPE_NAMES)
    target_compile_definitions(${target} PRIVATE ZYL_HOST_ASKS_TYPE_NAMES)
  endif()
  zyl_target_defaults(${target})
  add_test(NAME derived_handler.${variant} COMMAND ${target}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(derived_handler.${variant} PROPERTIES
    PASS_REGULAR_EXPRESSION " passed, 0 failed" SKIP_REGULAR_EXPRESSION "SKIPPED:" TIMEOUT 120)
endfunction()
