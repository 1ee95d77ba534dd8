# Every gallery state at both window sizes, through the gallery's fit report:
# no word cut inside, no label under its floor, no clipped text, no
# ellipsis on a name the player chooses by, no stranded last line of a
# balanced text, no row of buttons whose labels are drawn at different sizes. One test per language, so they share the
# machine's cores.
set(_vorn_text_fit_languages en_US de fr it es_ES pt_BR ru zh_Hans zh_Hant ja ko)
math(EXPR _vorn_text_fit_timeout "900 * ${VORN_SLOW_BUILD_FACTOR}")
math(EXPR _vorn_text_fit_small_timeout "600 * ${VORN_SLOW_BUILD_FACTOR}")
if(TARGET vorn_gallery)
  foreach(tag IN LISTS _vorn_text_fit_languages)
    add_test(NAME text_fit_${tag}
      COMMAND vorn_gallery --fit-report ${CMAKE_CURRENT_BINARY_DIR}/text_fit_${tag}.jsonl --check
              --lang ${tag} --size 1280x720 --size 800x450)
    set_tests_properties(text_fit_${tag} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${_vorn_text_fit_timeout})
  endforeach()
endif()
# The small and tall windows, in the long and the tall languages: the title, the
# game-over page, the dock, the settings' notice that a setting is not kept and
# the guide's longest step at 480x270 and 600x1000, and the fight (its whole
# initiative order showing, its pause menu open) at 800x450 and 600x1000.
if(TARGET vorn_gallery)
  foreach(tag IN ITEMS de ru fr en_US ja)
    add_test(NAME text_fit_small_${tag}
      COMMAND vorn_gallery --fit-report ${CMAKE_CURRENT_BINARY_DIR}/text_fit_small_${tag}.jsonl --check
              --lang ${tag} --size 480x270 --size 600x1000
              title_no_save title_one_save title_ending_game_over exploration_surface exploration_more_sheet
              settings_not_kept title_tutorial_command_row)
    add_test(NAME text_fit_fight_${tag}
      COMMAND vorn_gallery --fit-report ${CMAKE_CURRENT_BINARY_DIR}/text_fit_fight_${tag}.jsonl --check
              --lang ${tag} --size 800x450 --size 600x1000
              combat_party_fantasy combat_order_fantasy combat_pause_fantasy)
    set_tests_properties(text_fit_small_${tag} text_fit_fight_${tag}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${_vorn_text_fit_small_timeout})
  endforeach()
endif()
# The large windows, where the title's tagline shows both its sentences and the
# last fight's item step holds every name of the bag: the tagline in even lines
# and each name broken between its words (Japanese ones too), in every language.
if(TARGET vorn_gallery)
  foreach(tag IN LISTS _vorn_text_fit_languages)
    add_test(NAME text_fit_large_${tag}
      COMMAND vorn_gallery --fit-report ${CMAKE_CURRENT_BINARY_DIR}/text_fit_large_${tag}.jsonl --check
              --lang ${tag} --size 1600x900 --size 1920x1080 title_no_save combat_items_last_fight)
    set_tests_properties(text_fit_large_${tag} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endforeach()
endif()
