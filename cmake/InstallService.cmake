# Install-time part of the server's service: the prefix is only known then (cpack installs under
# /usr, a test under a temporary folder), so the unit names the installed program and the
# configuration it reads from there. A /usr prefix keeps its configuration in /etc, as the
# platform does; any other prefix in its own etc/.
#   SERVICE_IN: the unit's template, CONFIG_FILE: the configuration, WORK: a scratch folder.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(etc_folder /etc)
else()
  set(etc_folder ${CMAKE_INSTALL_PREFIX}/etc)
endif()
set(BINDIR ${CMAKE_INSTALL_PREFIX}/bin)
set(CONFIG ${etc_folder}/halden-server.conf)
configure_file(${SERVICE_IN} ${WORK}/halden-server.service @ONLY)
file(INSTALL DESTINATION ${CMAKE_INSTALL_PREFIX}/lib/systemd/system TYPE FILE
     FILES ${WORK}/halden-server.service)
file(INSTALL DESTINATION ${etc_folder} TYPE FILE FILES ${CONFIG_FILE})
