# Install-time half of the installs whose text or place depends on the prefix, which is only
# known when installing (a package installs into /usr, `cmake --install --prefix` anywhere):
# the binaries' paths in the desktop entry and the unit, and the configuration folder, /etc
# for the /usr prefix as Debian has it and PREFIX/etc for any other.

# Writes `template` filled in as `name` in `folder`, which is relative to the prefix, or with
# SYSCONF to the configuration folder; under DESTDIR when it is set.
function(bobblepip_install_configured template folder name)
  cmake_parse_arguments(PARSE_ARGV 3 arg "SYSCONF" "" "")
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  set(BOBBLEPIP_SYSCONFDIR "${prefix}/etc")
  if(prefix STREQUAL "/usr")
    set(BOBBLEPIP_SYSCONFDIR /etc)
  endif()
  set(BOBBLEPIP_GAME_BINARY "${prefix}/${BOBBLEPIP_INSTALL_GAMEDIR}/bobblepip")
  set(BOBBLEPIP_SERVER_BINARY "${prefix}/${BOBBLEPIP_INSTALL_BINDIR}/bobblepip-server")
  set(base "${prefix}")
  if(arg_SYSCONF)
    set(base "${BOBBLEPIP_SYSCONFDIR}")
  endif()
  set(destination "$ENV{DESTDIR}${base}/${folder}/${name}")
  message(STATUS "Installing: ${destination}")
  configure_file(${template} ${destination} @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
