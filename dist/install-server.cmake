# Run by `cmake --install` (component server) with YORLA_SOURCE_DIR and YORLA_BINARY_DIR set: the paths that the
# systemd unit names depend on the prefix given to the install, so the unit is made here, not when configuring.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(YORLA_SYSCONFDIR "/etc")
else()
  set(YORLA_SYSCONFDIR "${prefix}/etc")
endif()
set(YORLA_BINDIR "${prefix}/bin")
set(YORLA_DOCDIR "${prefix}/share/doc/yorla-server")
configure_file("${YORLA_SOURCE_DIR}/dist/yorla-server.service.in" "${YORLA_BINARY_DIR}/dist/yorla-server.service" @ONLY)
file(INSTALL "${YORLA_BINARY_DIR}/dist/yorla-server.service" DESTINATION "$ENV{DESTDIR}${prefix}/lib/systemd/system")

# The settings file is the operator's once it is there: a new install never overwrites it. Readable by all, for the
# unit's dynamic user: it holds no secret (a store password goes in a credential, see the unit).
set(config "$ENV{DESTDIR}${YORLA_SYSCONFDIR}/yorla-server/yorla-server.conf")
if(EXISTS "${config}")
  message(STATUS "Kept: ${config}")
else()
  file(INSTALL "${YORLA_SOURCE_DIR}/dist/yorla-server.conf" DESTINATION "$ENV{DESTDIR}${YORLA_SYSCONFDIR}/yorla-server"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
