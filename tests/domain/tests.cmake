vorn_add_test(domain_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/models_test.cpp
  LIBS vorn_core)
