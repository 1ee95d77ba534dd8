vorn_add_test(combat_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/combat_model_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/combat_rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/status_effect_service_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/combat_actions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/combat_round_test.cpp
  LIBS vorn_core)
