target_sources(vorn_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/combat_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_action_step.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_actor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_encounter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_encounter_factory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_ai.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_charge_power.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_charge_tempo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_reward.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_effect_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_engine.cpp
)
