# Each tool's manual page, made from its --help and --version by help2man whenever the tool is linked, and
# installed in <mandir>/man1. A cross build, whose tools do not run on the build machine, makes none by default.
if(CMAKE_CROSSCOMPILING)
  set(man_pages_default OFF)
else()
  set(man_pages_default ON)
endif()
option(QRV_BUILD_MAN_PAGES "Make and install the tools' manual pages (needs help2man)" ${man_pages_default})
if(QRV_BUILD_MAN_PAGES)
  find_program(QRV_HELP2MAN help2man REQUIRED)
endif()
# qrv_add_man_page(<tool> <what it does, for the NAME section>)
function(qrv_add_man_page tool summary)
  if(NOT QRV_BUILD_MAN_PAGES)
    return()
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${tool}.1)
  add_custom_command(TARGET ${tool} POST_BUILD
    COMMAND ${QRV_HELP2MAN} --no-info --name=${summary} --output=${page} $<TARGET_FILE:${tool}>
    BYPRODUCTS ${page}
    COMMENT "Writing the manual page ${tool}.1"
    VERBATIM)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endfunction()
