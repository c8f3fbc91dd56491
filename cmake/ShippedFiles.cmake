# Files that ship beside the program: configuration, help screen, sample tutorials.
set(VKEDIT_SHIPPED_DATA ${CMAKE_SOURCE_DIR}/data/vkedit.VK ${CMAKE_SOURCE_DIR}/data/vkedit.HLP)
set(VKEDIT_SHIPPED_OUT "")
foreach(f ${VKEDIT_SHIPPED_DATA})
  if(EXISTS ${f})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${VKEDIT_BIN_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${VKEDIT_BIN_DIR}/${name}
      DEPENDS ${f} VERBATIM)
    list(APPEND VKEDIT_SHIPPED_OUT ${VKEDIT_BIN_DIR}/${name})
  endif()
endforeach()

# The player reads the editor's configuration under its own name.
if(EXISTS ${CMAKE_SOURCE_DIR}/data/vkedit.VK)
  add_custom_command(OUTPUT ${VKEDIT_BIN_DIR}/vkplay.VK
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/vkedit.VK ${VKEDIT_BIN_DIR}/vkplay.VK
    DEPENDS ${CMAKE_SOURCE_DIR}/data/vkedit.VK VERBATIM)
  list(APPEND VKEDIT_SHIPPED_OUT ${VKEDIT_BIN_DIR}/vkplay.VK)
endif()

set(VKEDIT_SAMPLES "")
file(GLOB VKEDIT_EXAMPLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.vkt)
foreach(src ${VKEDIT_EXAMPLES})
  get_filename_component(stem ${src} NAME_WE)
  add_custom_command(OUTPUT ${VKEDIT_BIN_DIR}/${stem}.tut
    COMMAND vktut build --force ${src} -o ${VKEDIT_BIN_DIR}/${stem}.tut
    DEPENDS vktut ${src} VERBATIM)
  list(APPEND VKEDIT_SHIPPED_OUT ${VKEDIT_BIN_DIR}/${stem}.tut)
  list(APPEND VKEDIT_SAMPLES ${VKEDIT_BIN_DIR}/${stem}.tut)
endforeach()
add_custom_target(shipped_files ALL DEPENDS ${VKEDIT_SHIPPED_OUT})
