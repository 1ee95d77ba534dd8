# The title screen and its flows: slot picker, curtain, prologue, endings,
# credits, the tutorial spotlight and the animated backdrop.
find_package(Qt6 REQUIRED COMPONENTS Test)
vorn_add_test(ui_title_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/title_screen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/title_endings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/title_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/title_backdrop_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/title_damage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/title_stage_test.cpp
  LIBS vorn_ui Qt6::Test)
