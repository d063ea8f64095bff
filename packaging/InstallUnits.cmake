# Run by cmake --install: writes the service units with the path the program
# is installed at (the prefix is known only now) and installs them.
set(KX_BINDIR "${CMAKE_INSTALL_PREFIX}/${KX_BIN_SUBDIR}")
set(destination "${KX_SYSTEMD_UNIT_DIR}")
if(NOT IS_ABSOLUTE "${destination}")
  set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
endif()
# A folder of its own for each place installed to: an install and a package
# may be made at the same time from one build.
string(MD5 place "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work "${KX_UNIT_WORK_DIR}/units-${place}")
configure_file("${KX_PACKAGING_DIR}/service-common.in" "${work}/service-common" @ONLY)
file(READ "${work}/service-common" KX_SERVICE_COMMON)
foreach(unit kx-pabx.service kx-pabx@.service)
  configure_file("${KX_PACKAGING_DIR}/${unit}.in" "${work}/${unit}" @ONLY)
  file(INSTALL "${work}/${unit}" DESTINATION "${destination}")
endforeach()
