# Run by cmake --install: writes the service units with the path the program
# is installed at (the prefix is known only now) and installs them.
set(KX_BINDIR "${CMAKE_INSTALL_PREFIX}/${KX_BIN_SUBDIR}")
set(destination "${KX_SYSTEMD_UNIT_DIR}")
if(NOT IS_ABSOLUTE "${destination}")
  set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
endif()
configure_file("${KX_PACKAGING_DIR}/service-common.in" "${KX_UNIT_WORK_DIR}/service-common" @ONLY)
file(READ "${KX_UNIT_WORK_DIR}/service-common" KX_SERVICE_COMMON)
foreach(unit kx-pabx.service kx-pabx@.service)
  configure_file("${KX_PACKAGING_DIR}/${unit}.in" "${KX_UNIT_WORK_DIR}/${unit}" @ONLY)
  file(INSTALL "${KX_UNIT_WORK_DIR}/${unit}" DESTINATION "${destination}")
endforeach()
