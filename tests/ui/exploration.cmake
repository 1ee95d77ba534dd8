find_package(Qt6 REQUIRED COMPONENTS Test)
vorn_add_test(ui_exploration_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exploration_screen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exploration_panels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exploration_map_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exploration_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exploration_focus_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exploration_typing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/encounter_handover_test.cpp
  LIBS vorn_ui Qt6::Test)
