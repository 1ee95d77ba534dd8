vorn_add_test(session_combat_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/session_combat_test.cpp
  LIBS vorn_core)
