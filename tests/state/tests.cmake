vorn_add_test(controller_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/game_controller_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/type_ahead_test.cpp
  LIBS vorn_app)
