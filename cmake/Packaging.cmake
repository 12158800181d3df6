# Install rules and the Debian package (cpack -G DEB, see scripts/package).
#
# The programs look for images/ and Config.ini in their own folder, so both
# binaries and the images live together in a private folder; /usr/bin only
# holds relative symlinks to them. Qt resolves the program folder through
# /proc/self/exe, that is past the symlink.

include(GNUInstallDirs)

# Plain lib/, not the multiarch lib dir: these are programs, not libraries,
# and the symlinks below assume this depth.
set(GUARDRAIL_INSTALL_DIR lib/guardrail)

install(TARGETS guardrail guardrailctl RUNTIME DESTINATION ${GUARDRAIL_INSTALL_DIR})
# Stripping (CPACK_STRIP_FILES) keeps the .comment and .note sections, which
# only say which compiler built the file; Debian's own packages drop them.
find_program(GUARDRAIL_STRIP NAMES strip)
foreach(_program guardrail guardrailctl)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${GUARDRAIL_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GUARDRAIL_INSTALL_DIR}/${_program}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
install(FILES ${GUARDRAIL_IMAGES} DESTINATION ${GUARDRAIL_INSTALL_DIR}/images)

set(_links ${CMAKE_BINARY_DIR}/package-links)
file(MAKE_DIRECTORY ${_links})
foreach(_program guardrail guardrailctl)
  file(CREATE_LINK ../${GUARDRAIL_INSTALL_DIR}/${_program} ${_links}/${_program} SYMBOLIC)
  install(FILES ${_links}/${_program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/resources/guardrail.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Manual pages and completion come from the command tables (src/CMakeLists.txt).
install(FILES ${GUARDRAIL_DOCS_DIR}/guardrail.1.gz ${GUARDRAIL_DOCS_DIR}/guardrailctl.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${GUARDRAIL_DOCS_DIR}/guardrailctl.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME guardrailctl)

# The licence statement and the changelog, compressed without a time stamp
# so that two builds give the same file.
set(_changelog ${CMAKE_BINARY_DIR}/package-doc/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package-doc
  COMMAND sh -c "gzip -9nc < \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/debian/changelog ${_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog
  VERBATIM)
add_custom_target(guardrail_changelog ALL DEPENDS ${_changelog})
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/guardrail.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME guardrail)
set(CPACK_PACKAGE_VENDOR "Talvik")
set(CPACK_PACKAGE_CONTACT "Talvik guardrail developers <guardrail@talvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "智能护栏系统 - balcony guardrail workshop system")
# Lines of the extended description stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Projects, feeding bills with their layout computation and division
diagrams, base data and production sheets for a workshop that makes
balcony guardrails. Includes guardrailctl, the command-line tool.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://talvik.example/guardrail")
# The libraries the programs link (Qt Core/Gui/Widgets/Sql, libcurl,
# libsodium, libxlsxwriter once the workbooks link it, libc, libstdc++)
# come from dpkg-shlibdeps with their minimum versions. Named by hand is only
# what it cannot see: the database drivers, which Qt loads as plugins, and
# the Chinese fonts the diagrams and sheets are drawn with, and Qt's own
# translations (standard buttons and file dialogs in the user's language).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# pg_dump for backups of a PostgreSQL database.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client")

include(CPack)
