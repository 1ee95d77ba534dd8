if(VORN_BUILD_APP)
  add_test(NAME install_into_moved_prefix
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_into_moved_prefix PROPERTIES TIMEOUT 180)
endif()
