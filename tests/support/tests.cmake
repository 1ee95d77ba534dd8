vorn_add_test(support_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ordered_map_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_read_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unicode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/asset_bundle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/regular_file_test.cpp
  LIBS vorn_core)
