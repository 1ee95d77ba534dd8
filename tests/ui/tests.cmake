vorn_add_test(sprite_catalog_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/entity_sprite_catalog_test.cpp
  LIBS vorn_core)
