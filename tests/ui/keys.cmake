# Keys through the real window: every key on every page and panel, and a whole
# journey played from the keyboard alone.
find_package(Qt6 REQUIRED COMPONENTS Test)
vorn_add_test(ui_keys_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typing_ahead_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fight_keys_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../content/world_route.cpp
  LIBS vorn_ui Qt6::Test)
