# Run at build time by the web_files target: installs the npm packages when the lock file
# is newer than the installed ones, then copies the web player beside vktut. A failed or
# impossible install is a warning, not an error: everything but the html format works.
set(installed ${SOURCE}/node_modules/.package-lock.json)
set(player ${SOURCE}/node_modules/asciinema-player/dist/bundle)

if(NOT EXISTS ${installed} OR ${SOURCE}/package-lock.json IS_NEWER_THAN ${installed})
  if(NPM)
    message(STATUS "npm: installing the web player from src/export/web/package-lock.json")
    execute_process(COMMAND ${NPM} ci --prefer-offline --no-audit --no-fund ${OMIT}
      WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE failed OUTPUT_QUIET)
    if(failed)
      message(WARNING "npm ci failed in ${SOURCE}: vktut export --format html will not work")
    endif()
  else()
    message(STATUS "npm not found: vktut export --format html needs the web player, which npm installs")
  endif()
endif()

file(MAKE_DIRECTORY ${OUT})
foreach(name asciinema-player.min.js asciinema-player.css)
  if(EXISTS ${player}/${name})
    file(COPY_FILE ${player}/${name} ${OUT}/${name} ONLY_IF_DIFFERENT)
  endif()
endforeach()
