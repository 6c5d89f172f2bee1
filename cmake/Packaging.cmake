# Installing: the program in bin, its manual page in share/man/man1, its
# copyright and changelog in share/doc/wren-slate, and the systemd units of
# the daily regeneration. These rules are the only list of what is
# installed: the Debian package (debian/, dpkg-buildpackage) holds exactly
# what they install with the prefix /usr. tests/package/ holds that package
# to what lintian expects of one.
include(GNUInstallDirs)

# The manual page and the changelog go in compressed, as Debian expects:
# gzip -9, without the file's name and time (-n), so that the same sources
# give the same bytes.
set(wren_manual ${PROJECT_SOURCE_DIR}/docs/wren-slate.1)
set(wren_manual_gz ${PROJECT_BINARY_DIR}/wren-slate.1.gz)
set(wren_changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set(wren_changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${wren_manual_gz}
  COMMAND gzip -9 -n -c ${wren_manual} > ${wren_manual_gz}
  DEPENDS ${wren_manual}
  COMMENT "Compressing the manual page")
add_custom_command(
  OUTPUT ${wren_changelog_gz}
  COMMAND gzip -9 -n -c ${wren_changelog} > ${wren_changelog_gz}
  DEPENDS ${wren_changelog}
  COMMENT "Compressing the changelog")
add_custom_target(manual ALL DEPENDS ${wren_manual_gz} ${wren_changelog_gz})
install(FILES ${wren_manual_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# debian/copyright is in Debian's machine-readable format (the licence is
# LICENSE's); debian/changelog is the changelog of a native package, whose
# latest entry is the program's version.
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${wren_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wren-slate)

# The timer and service template that regenerate a board's bulletins every
# night. With the prefix /usr they go where Debian 12's systemd and
# debhelper look for a package's units, /lib/systemd/system; under another
# prefix, in PREFIX/lib/systemd/system, from where a sysop copies them to
# /etc/systemd/system.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(wren_unit_dir_default /lib/systemd/system)
else()
  set(wren_unit_dir_default lib/systemd/system)
endif()
set(WREN_SYSTEMD_UNIT_DIR ${wren_unit_dir_default} CACHE STRING
    "Where the systemd units are installed (relative: under the prefix)")
foreach(unit wren-slate-generate@.service wren-slate-generate@.timer)
  configure_file(${PROJECT_SOURCE_DIR}/systemd/${unit}.in ${PROJECT_BINARY_DIR}/systemd/${unit}
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/systemd/${unit} DESTINATION ${WREN_SYSTEMD_UNIT_DIR})
endforeach()

# An install with stripping (`cmake --install --strip`) also drops the
# compiler's .comment and .note sections, which nothing reads at run time,
# as Debian's own packaging (dh_strip) does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
      COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/wren-slate\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
