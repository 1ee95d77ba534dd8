vorn_add_test(services_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/preference_store_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio_service_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preferences_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/play_games_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/generated_audio_test.cpp
  LIBS vorn_app)
target_compile_definitions(services_tests PRIVATE VORN_AUDIO_DIR="${VORN_AUDIO_DIR}"
  VORN_AUDIO_GEN="$<TARGET_FILE:vorn_audio_gen>")
add_dependencies(services_tests vorn_audio_assets)

# The Qt audio backend against a generated file; needs the Qt layer.
if(TARGET vorn_platform_qt)
  vorn_add_test(platform_qt_audio_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/qt_audio_backend_test.cpp
    LIBS vorn_platform_qt)
  target_compile_definitions(platform_qt_audio_tests PRIVATE VORN_AUDIO_DIR="${VORN_AUDIO_DIR}")
  add_dependencies(platform_qt_audio_tests vorn_audio_assets)
endif()

# One game per profile: the lock file in the data folder.
if(TARGET vorn_platform_qt)
  vorn_add_test(platform_qt_lock_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_lock_test.cpp
    LIBS vorn_platform_qt)
endif()
