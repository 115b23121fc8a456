# The program's own words in the player's language: po/LANG.po, one a language named in
# po/LINGUAS, made into LANG/LC_MESSAGES/gsx.mo under share/locale, in the build folder (where
# the program in it finds them) and in the installed tree.
find_program(GSX_MSGFMT msgfmt REQUIRED)
set(GSX_LOCALE_DIR ${CMAKE_INSTALL_LOCALEDIR})
file(RELATIVE_PATH GSX_LOCALE_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${GSX_LOCALE_DIR})
set(GSX_BUILD_LOCALE_DIR ${PROJECT_BINARY_DIR}/${GSX_LOCALE_DIR})

function(gsx_catalogues)
  file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS languages REGEX "^[^#]")
  string(REPLACE " " ";" languages "${languages}")
  set(made)
  foreach(lang ${languages})
    set(po ${PROJECT_SOURCE_DIR}/po/${lang}.po)
    set(mo ${GSX_BUILD_LOCALE_DIR}/${lang}/LC_MESSAGES/gsx.mo)
    add_custom_command(OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${GSX_BUILD_LOCALE_DIR}/${lang}/LC_MESSAGES
      COMMAND ${GSX_MSGFMT} --check -o ${mo} ${po}
      DEPENDS ${po}
      COMMENT "Making the ${lang} catalogue")
    list(APPEND made ${mo})
    install(FILES ${mo} DESTINATION ${GSX_LOCALE_DIR}/${lang}/LC_MESSAGES)
  endforeach()
  add_custom_target(catalogues ALL DEPENDS ${made})
  set_property(GLOBAL PROPERTY GSX_LANGUAGES ${languages})
endfunction()
