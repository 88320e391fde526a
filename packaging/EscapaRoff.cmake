# Writes the manual page ENTRADA as SALIDA with its accented letters as roff
# escapes, so that man shows them without a UTF-8 locale.
file(READ "${ENTRADA}" texto)
foreach(par "á;\\('a" "é;\\('e" "í;\\('i" "ó;\\('o" "ú;\\('u" "Á;\\('A" "É;\\('E" "Í;\\('I" "Ó;\\('O" "Ú;\\('U"
            "ñ;\\(~n" "Ñ;\\(~N" "ü;\\(:u" "Ü;\\(:U" "¿;\\(r?" "¡;\\(r!")
  list(GET par 0 letra)
  list(GET par 1 escape)
  string(REPLACE "${letra}" "${escape}" texto "${texto}")
endforeach()
string(REGEX MATCH "[^\t\n -~]+" resto "${texto}")
if(resto)
  message(FATAL_ERROR "${ENTRADA}: sin escape de roff: ${resto}")
endif()
file(WRITE "${SALIDA}" "${texto}")
