# The installed files and the Debian package: `cpack -G DEB` in a build directory makes
# kalderon_VERSION-1_ARCH.deb (binary stripped, man page and Debian changelog gzipped, the
# copyright file in /usr/share/doc/kalderon), its library dependencies found by dpkg-shlibdeps.
include(GNUInstallDirs)

# The man pages are installed compressed, as Debian ships man pages (gzip -9n: no name or time
# stamp, so the package is the same bytes on every build).
set(KALDERON_MAN_PAGES "")
foreach(page kalderon kalderon-judge kalderon-board)
  set(gz ${CMAKE_BINARY_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
                     COMMAND sh -c "gzip -9n < '${CMAKE_SOURCE_DIR}/${page}.1' > '${gz}'"
                     DEPENDS ${CMAKE_SOURCE_DIR}/${page}.1 VERBATIM)
  list(APPEND KALDERON_MAN_PAGES ${gz})
endforeach()
add_custom_target(kalderon_man_page ALL DEPENDS ${KALDERON_MAN_PAGES})

# The Debian changelog, its newest entry for the version being packaged.
set(KALDERON_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog KALDERON_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT KALDERON_CHANGELOG_TOP MATCHES "^kalderon \\(${PROJECT_VERSION}-1\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not ${PROJECT_VERSION}-1")
endif()
add_custom_command(OUTPUT ${KALDERON_CHANGELOG}
                   COMMAND sh -c "gzip -9n < '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${KALDERON_CHANGELOG}'"
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(kalderon_changelog ALL DEPENDS ${KALDERON_CHANGELOG})

install(TARGETS kalderon kalderon-judge kalderon-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KALDERON_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${KALDERON_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME kalderon)
# The station's NATS server in one step (sudo systemctl enable --now kalderon-nats): its
# configuration with JetStream and its store, a conffile, and the unit that runs Debian's
# nats-server on it; the cluster's and the permissions' configurations as examples.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/nats/kalderon-nats.conf DESTINATION /etc/kalderon
        RENAME nats-server.conf)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/nats/kalderon-nats.service
        DESTINATION /lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/nats/nats-cluster.conf
              ${CMAKE_SOURCE_DIR}/packaging/nats/nats-permissions.conf
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(KALDERON_MAINTAINER "kalderon developers <kalderon@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalderon)
set(CPACK_PACKAGE_CONTACT ${KALDERON_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen contest logger for the KALDERON SSB contest")
# The extended description, in lines that fit an 80-column terminal.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A keyboard-driven logger for the KALDERON national SSB contest (80 m and\n"
       "40 m, three contest periods) on an 80x25 colour terminal. Each contact is\n"
       "checked for a duplicate, scored and saved to disk at once; the score and\n"
       "the multipliers stay on the screen. After the contest it writes the\n"
       "contest log for printing, an ADIF and a Cabrillo export.\n"
       "For the sponsor, kalderon-judge checks every submitted Cabrillo log\n"
       "against the others and writes the results and a report per entrant;\n"
       "kalderon-board serves a live scoreboard web page of the scores the\n"
       "stations publish, and the checked results after the contest.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the sound libraries of the voice keyer
# and nats.c (with OpenSSL) of the station network and the results link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libasound2 (>= 1.0.16), libsndfile1 (>= 1.0.20), libnats3.4")
# hamlib is loaded at run time only when a radio is asked for; rigctl -l lists its models.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libhamlib4)
# nats-server: on the one computer (or three) that serves the station network.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhamlib-utils, nats-server")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/conffiles)
include(CPack)
