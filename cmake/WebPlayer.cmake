# The parts of the page that `vktut export --format html` writes, put beside vktut in
# bin/web: ours from src/export/web, and the web player from npm. npm installs the pinned
# player (and, for the tests, the browser driver) into src/export/web/node_modules when
# the lock file is newer than what is installed; an installed one is used without the
# network. Without npm, the page cannot be made and the html format says so.
set(VKEDIT_WEB_SOURCE ${CMAKE_SOURCE_DIR}/src/export/web)
set(VKEDIT_WEB_OUT ${VKEDIT_BIN_DIR}/web)

set(VKEDIT_WEB_OWN_OUT "")
foreach(name page.html page.js page.css cp437.woff2)
  add_custom_command(OUTPUT ${VKEDIT_WEB_OUT}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VKEDIT_WEB_OUT}
    COMMAND ${CMAKE_COMMAND} -E copy ${VKEDIT_WEB_SOURCE}/${name} ${VKEDIT_WEB_OUT}/${name}
    DEPENDS ${VKEDIT_WEB_SOURCE}/${name} VERBATIM)
  list(APPEND VKEDIT_WEB_OWN_OUT ${VKEDIT_WEB_OUT}/${name})
endforeach()

find_program(VKEDIT_NPM npm)
if(VKEDIT_TESTS)
  set(VKEDIT_NPM_OMIT "")
else()
  set(VKEDIT_NPM_OMIT "--omit=dev")
endif()
add_custom_target(web_files ALL
  COMMAND ${CMAKE_COMMAND} -DNPM=${VKEDIT_NPM} -DOMIT=${VKEDIT_NPM_OMIT}
          -DSOURCE=${VKEDIT_WEB_SOURCE} -DOUT=${VKEDIT_WEB_OUT}
          -P ${CMAKE_SOURCE_DIR}/cmake/install_web_player.cmake
  DEPENDS ${VKEDIT_WEB_OWN_OUT}
  VERBATIM)
