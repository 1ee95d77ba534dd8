vorn_add_test(save_slot_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/save_repository_test.cpp
  LIBS vorn_app)
