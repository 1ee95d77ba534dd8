vorn_add_test(content_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shipped_world_test.cpp ${CMAKE_CURRENT_LIST_DIR}/shipped_lines_test.cpp
  LIBS vorn_core)
