# The creature sheets, item icons, portraits and combat art, as the build draws
# them into bin/assets and as the shipped world names them.
if(TARGET vorn_pic_gen)
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  vorn_add_test(art_asset_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/art_assets_test.cpp
    LIBS vorn_core Qt6::Gui)
  add_dependencies(art_asset_tests vorn_pic_gen vorn_picture_assets)
endif()
