# The sample's pictures that the README shows, made by vktut itself into examples/:
#   cmake --build --preset release --target sample_pictures
# A test compares them with what vktut makes now.
set(VKEDIT_SAMPLE_PICTURES
  "gif\;-o\;${CMAKE_SOURCE_DIR}/examples/tour.gif"
  "png\;--stop\;23\;-o\;${CMAKE_SOURCE_DIR}/examples/tour-help.png")
set(commands "")
foreach(picture ${VKEDIT_SAMPLE_PICTURES})
  list(APPEND commands COMMAND vktut export --force --format ${picture} ${VKEDIT_BIN_DIR}/tour.tut)
endforeach()
add_custom_target(sample_pictures ${commands} DEPENDS vktut shipped_files VERBATIM
  COMMENT "The sample's pictures in examples/")
