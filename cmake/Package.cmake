# `cpack -G DEB` in a build tree configured with CMAKE_INSTALL_PREFIX=/usr makes qm-bbd_<version>_<arch>.deb
# (./scripts/package does all of it).
set(CPACK_PACKAGE_NAME qm-bbd)
set(CPACK_PACKAGE_VENDOR QUILLOW-MARSHEN)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "always-on-top desktop clock with ten alarms")
set(CPACK_PACKAGE_CONTACT "QUILLOW-MARSHEN <qm-bbd@quillowmarshen.com>" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QMBBD_HOMEPAGE})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The synopsis comes from the summary; CPack indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "QM-BIM-BAM-DIAL V3 shows the time of day in a small window, green on black
unless you pick other colours, and keeps itself above the window you work
in. Each of its ten alarms can start a command and open a flashing
notification with its name and message when the clock shows its time.")
# The libraries come from dpkg-shlibdeps; Qt loads its X11 platform as a plug-in, which that cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The fonts the windows are laid out for: Arial's metric twin and Wine's Tahoma. The alarm sound: libcanberra
# (opened at the first ring, so not a library dependency), its sound-server backend and the alarm in the
# freedesktop sound theme.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation2, fonts-wine, libcanberra0, libcanberra-pulse, sound-theme-freedesktop")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
