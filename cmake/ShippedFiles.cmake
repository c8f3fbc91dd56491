# Files that ship beside the program: configuration, help screen, sample tutorials.
set(VKEDIT_SHIPPED_DATA ${CMAKE_SOURCE_DIR}/data/vkedit.VK)
set(VKEDIT_SHIPPED_OUT "")

# The help screen is made by the build, its marker lines from the markers' table, so that
# it names the keys the editor takes. Its maker is no program that ships.
add_executable(make_vkedit_hlp data/make_vkedit_hlp.cpp)
target_include_directories(make_vkedit_hlp PRIVATE ${CMAKE_SOURCE_DIR}/src)
set_target_properties(make_vkedit_hlp PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/makers)
set(VKEDIT_HELP_SCREEN ${VKEDIT_BIN_DIR}/vkedit.HLP)
add_custom_command(OUTPUT ${VKEDIT_HELP_SCREEN}
  COMMAND make_vkedit_hlp ${VKEDIT_HELP_SCREEN}
  DEPENDS make_vkedit_hlp VERBATIM)
list(APPEND VKEDIT_SHIPPED_OUT ${VKEDIT_HELP_SCREEN})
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
