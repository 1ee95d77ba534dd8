vorn_add_test(app_localizations_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_localizations_test.cpp
  LIBS vorn_app)
