vorn_add_test(game_messages_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_messages_test.cpp
  LIBS vorn_core)
