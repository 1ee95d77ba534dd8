# The interface kit's and the title flows' pictures, as the build draws them
# into bin/assets, and the picture generator's repeatability.
if(TARGET vorn_pic_gen)
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  vorn_add_test(kit_pictures_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_pictures_test.cpp
    LIBS Qt6::Gui)
  target_compile_definitions(kit_pictures_tests PRIVATE VORN_PIC_GEN="$<TARGET_FILE:vorn_pic_gen>")
  add_dependencies(kit_pictures_tests vorn_pic_gen vorn_picture_assets)
endif()
