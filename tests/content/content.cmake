# The shipped world's own tests: its content rules, a full playthrough, its
# translations and its balance. They read assets/ and src/ of this checkout.
vorn_add_test(content_check_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/content_check_test.cpp
  LIBS vorn_core)

vorn_add_test(walkthrough_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/walkthrough_test.cpp ${CMAKE_CURRENT_LIST_DIR}/world_route.cpp
  LIBS vorn_core)

vorn_add_test(language_content_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_content_test.cpp ${CMAKE_CURRENT_LIST_DIR}/shown_language_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/character_words_test.cpp
  LIBS vorn_app)

vorn_add_test(content_balance_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/balance_test.cpp ${CMAKE_CURRENT_LIST_DIR}/world_route.cpp
  LIBS vorn_core)
