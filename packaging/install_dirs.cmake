# Where an install puts the game and the service, relative to the prefix, laid out as Debian
# lays out games and services. The game finds its shared data folder from its own binary's
# folder, so an installed, unpacked or moved tree works alike.
include(GNUInstallDirs)
set(BOBBLEPIP_INSTALL_GAMEDIR games CACHE STRING "Folder of the game's binary, relative to the prefix")
set(BOBBLEPIP_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/games/bobblepip
    CACHE STRING "The game's shared data folder (data/ and assets/), relative to the prefix")
foreach(dir BOBBLEPIP_INSTALL_GAMEDIR BOBBLEPIP_INSTALL_GAMEDATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix, so the installed game can be moved: ${${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH BOBBLEPIP_GAMEDATA_FROM_GAMEDIR /${BOBBLEPIP_INSTALL_GAMEDIR} /${BOBBLEPIP_INSTALL_GAMEDATADIR})
