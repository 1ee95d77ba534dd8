find_package(Qt6 REQUIRED COMPONENTS Test)
vorn_add_test(ui_combat_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/combat_screen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/combat_widgets_test.cpp
  LIBS vorn_ui Qt6::Test)
