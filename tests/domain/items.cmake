vorn_add_test(session_items_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/session_items_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session_trade_talk_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session_behavior_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/save_limits_test.cpp
  LIBS vorn_core)
