# Screens kept whole: the contrast of every ink on the art it is drawn on, over
# the four skins, and the window sweep through sizes and page changes.
find_package(Qt6 REQUIRED COMPONENTS Test)
vorn_add_test(ui_layout_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layout_contrast_test.cpp
  LIBS vorn_ui Qt6::Test)
vorn_add_test(ui_layout_window_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layout_sweep_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../content/world_route.cpp
  LIBS vorn_ui Qt6::Test)
