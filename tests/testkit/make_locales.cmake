# Makes the locales the tests play under into DEST (LOCPATH points there), from the C library's
# locale sources (the package "locales"): no locale of the machine is changed or needed.
file(MAKE_DIRECTORY ${DEST})
foreach(spec "ja_JP UTF-8 ja_JP.UTF-8" "ja_JP EUC-JP ja_JP.eucJP" "en_US ISO-8859-1 en_US.ISO-8859-1")
  string(REPLACE " " ";" spec "${spec}")
  list(GET spec 0 source)
  list(GET spec 1 charmap)
  list(GET spec 2 name)
  if(NOT EXISTS ${DEST}/${name}/LC_CTYPE)
    # localedef warns (and exits 1) on the charmaps' own quirks; the locale made is what counts.
    execute_process(COMMAND localedef -i ${source} -f ${charmap} ${DEST}/${name} RESULT_VARIABLE r OUTPUT_QUIET ERROR_QUIET)
    if(NOT EXISTS ${DEST}/${name}/LC_CTYPE)
      message(FATAL_ERROR "localedef could not make ${name} (${r}): is the package locales installed?")
    endif()
  endif()
endforeach()
