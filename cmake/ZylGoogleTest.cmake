include(${CMAKE_CURRENT_LIST_DIR}/GoogleTest.cmake)
