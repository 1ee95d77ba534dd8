vorn_add_test(data_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/world_repository_test.cpp
  LIBS vorn_core)
