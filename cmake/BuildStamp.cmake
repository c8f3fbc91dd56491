# The banner names the moment the program was built. SOURCE_DATE_EPOCH, when set,
# fixes that moment so that two builds of the same source are identical.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VKEDIT_BUILD_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  string(TIMESTAMP VKEDIT_BUILD_EPOCH "%s" UTC)
endif()
set(VKEDIT_BUILD_STAMP_HEADER ${CMAKE_BINARY_DIR}/generated/build_stamp.h)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_stamp.h.in ${VKEDIT_BUILD_STAMP_HEADER} @ONLY)
