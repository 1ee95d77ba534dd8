vorn_add_test(form_of_address_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/form_of_address_test.cpp
  LIBS vorn_app)
