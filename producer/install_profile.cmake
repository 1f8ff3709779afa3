# Run by cmake --install: writes the profile snippet for the prefix that the install goes to, which may differ
# from the one the build was configured with (cmake --install --prefix), and installs it. The install rule sets
# QRV_PROFILE_TEMPLATE, QRV_PROFILE_OUTPUT, QRV_PATH_VARIABLE, QRV_PRODUCER_INSTALL_DIR and QRV_SYSCONF_DIR (each
# folder relative to the prefix, or absolute).
cmake_path(ABSOLUTE_PATH QRV_PRODUCER_INSTALL_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
  OUTPUT_VARIABLE producer_dir)
# A sysconfdir relative to the prefix lies where GNUInstallDirs puts it for that prefix: /etc for / and /usr,
# /etc/opt/<name> for /opt/<name>, else below the prefix.
if(IS_ABSOLUTE "${QRV_SYSCONF_DIR}")
  set(sysconf_dir "${QRV_SYSCONF_DIR}")
elseif(CMAKE_INSTALL_PREFIX MATCHES "^/(usr/?)?$")
  set(sysconf_dir "/${QRV_SYSCONF_DIR}")
elseif(CMAKE_INSTALL_PREFIX MATCHES "^/opt/.")
  set(sysconf_dir "/${QRV_SYSCONF_DIR}${CMAKE_INSTALL_PREFIX}")
else()
  set(sysconf_dir "${CMAKE_INSTALL_PREFIX}/${QRV_SYSCONF_DIR}")
endif()
cmake_path(NORMAL_PATH sysconf_dir)
# Inside single quotes the shell takes every byte as it is but the quote itself.
string(REPLACE "'" "'\\''" QRV_QUOTED_PRODUCER_DIR "${producer_dir}")
configure_file("${QRV_PROFILE_TEMPLATE}" "${QRV_PROFILE_OUTPUT}" @ONLY)
file(INSTALL DESTINATION "${sysconf_dir}/profile.d" TYPE FILE FILES "${QRV_PROFILE_OUTPUT}")
