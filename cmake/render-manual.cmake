# Renders a manual page as plain text (no bold, underline or escape sequences), for the
# platforms without man: cmake -DGROFF=... -DMANUAL=page.1 -DTEXT=page.txt -P render-manual.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${MANUAL}
                OUTPUT_FILE ${TEXT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff could not render ${MANUAL}")
endif()
