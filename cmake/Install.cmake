# The installed program lives in a folder of its own with its configuration and help
# file beside it (it looks for them next to its real path); a link puts it on the PATH.
include(GNUInstallDirs)
set(VKEDIT_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/vkedit)
install(TARGETS vkedit vkplay vktut vkrec RUNTIME DESTINATION ${VKEDIT_INSTALL_DIR})
foreach(f ${VKEDIT_SHIPPED_DATA})
  if(EXISTS ${f})
    install(FILES ${f} DESTINATION ${VKEDIT_INSTALL_DIR})
  endif()
endforeach()
if(EXISTS ${CMAKE_SOURCE_DIR}/data/vkedit.VK)
  install(FILES ${VKEDIT_BIN_DIR}/vkplay.VK DESTINATION ${VKEDIT_INSTALL_DIR})
endif()
install(FILES ${VKEDIT_HELP_SCREEN} DESTINATION ${VKEDIT_INSTALL_DIR})
install(FILES ${VKEDIT_SAMPLES} DESTINATION ${VKEDIT_INSTALL_DIR})
# The page parts of `vktut export --format html` (the web player only where npm was there).
install(DIRECTORY ${VKEDIT_WEB_OUT} DESTINATION ${VKEDIT_INSTALL_DIR} OPTIONAL)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  foreach(prog vkedit vkplay vktut vkrec)
    execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink
      ../${VKEDIT_INSTALL_DIR}/\${prog}
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${prog}\")
  endforeach()
")
