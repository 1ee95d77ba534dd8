# Every gallery state at both window sizes, through the gallery's fit report:
# no word cut inside, no label under its floor, no clipped text and no
# ellipsis on a name the player chooses by. One test per language, so they
# share the machine's cores.
set(_vorn_text_fit_languages en_US de fr it es_ES pt_BR ru zh_Hans zh_Hant ja ko)
if(TARGET vorn_gallery)
  foreach(tag IN LISTS _vorn_text_fit_languages)
    add_test(NAME text_fit_${tag}
      COMMAND vorn_gallery --fit-report ${CMAKE_CURRENT_BINARY_DIR}/text_fit_${tag}.jsonl --check
              --lang ${tag} --size 1280x720 --size 800x450)
    set_tests_properties(text_fit_${tag} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
  endforeach()
endif()
