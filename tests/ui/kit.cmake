find_package(Qt6 REQUIRED COMPONENTS Test)
vorn_add_test(ui_kit_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kit_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/navigation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shown_frame_timer_test.cpp
  LIBS vorn_ui Qt6::Test)
