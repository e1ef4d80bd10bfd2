# The Debian package: `cpack -G DEB` in a configured and built tree (scripts/package builds one
# for release). Everything the install rules lay out, under /usr, the server's configuration in
# /etc; the dependencies come from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellinor)
set(CPACK_PACKAGE_VENDOR "Pellinor")
set(CPACK_PACKAGE_CONTACT "Pellinor developers <pellinor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "anticoagulation clinic client and the reference Halden server")
# The summary above is the first line; CPack indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pellinor is the desktop client anticoagulation-clinic staff use to follow
patients on warfarin: the patient's record, the flowsheet of INR results and
weekly doses, the INR chart and the recording of a visit, filed to the Halden
server. The package also holds halden-server, a reference server with SQLite
(with a systemd unit for a training clinic), and halden-call, a command-line
client.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no linked library names: the window system's platform plugin, and a font for the letters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
# The server's configuration is the administrator's: an upgrade keeps their edits.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/halden-server.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
include(CPack)
