vorn_add_test(session_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/session_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/map_service_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/save_test.cpp
  LIBS vorn_core)
