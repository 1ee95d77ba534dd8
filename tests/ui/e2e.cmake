# The whole game through its window: a scripted playthrough to every ending in
# two languages, and a seeded monkey over every screen it reaches.
find_package(Qt6 REQUIRED COMPONENTS Test)
vorn_add_test(ui_e2e_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/e2e_game_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../content/world_route.cpp
  LIBS vorn_ui Qt6::Test)
vorn_add_test(ui_monkey_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monkey_test.cpp
  LIBS vorn_ui Qt6::Test)
