# Installing and packaging: the program in bin, its manual page in
# share/man/man1, its copyright and changelog in share/doc/wren-slate, and a
# Debian package of all of it built by CPack (`cpack --config
# BUILD/CPackConfig.cmake`, or the `package` target). tests/package/ holds
# the package to what lintian expects of one.
include(GNUInstallDirs)

# The manual page and the changelog go in compressed, as Debian expects:
# gzip -9, without the file's name and time (-n), so that the same sources
# give the same bytes.
set(wren_manual ${PROJECT_SOURCE_DIR}/docs/wren-slate.1)
set(wren_manual_gz ${PROJECT_BINARY_DIR}/wren-slate.1.gz)
set(wren_changelog ${PROJECT_SOURCE_DIR}/docs/changelog)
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
# docs/copyright is in Debian's machine-readable format; docs/changelog is a
# Debian changelog whose latest entry is the program's version (a native
# package's changelog).
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${wren_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wren-slate)

# An install with stripping (`cmake --install --strip`, and the package:
# CPACK_STRIP_FILES) also drops the compiler's .comment and .note sections,
# which nothing reads at run time, as Debian's own packaging does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
      COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/wren-slate\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")

# The package's version is the program's own, as --version prints it, read
# from the one place that spells it.
file(STRINGS ${PROJECT_SOURCE_DIR}/document/version.h wren_version_line REGEX "kVersion = \"v")
string(REGEX REPLACE ".*\"v([^\"]+)\".*" "\\1" wren_version "${wren_version_line}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wren-slate)
set(CPACK_PACKAGE_VERSION ${wren_version})
set(CPACK_PACKAGE_VENDOR "Wren-Slate")
set(CPACK_PACKAGE_CONTACT "Wren-Slate maintainers <maintainers@wren-slate.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose the bulletins of a bulletin-board system")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Full-screen text-mode editor for the bulletins of a BBS. The sysop types a\n"
       "bulletin of up to 100 lines of 61 characters, saves it as NAME.BUL and\n"
       "generates NAME.ASC (an ASCII frame) and NAME.ANS (ANSI colours, code page\n"
       "437 box characters), interactively or with wren-slate --generate from cron.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from the shared libraries the program needs, as dpkg-shlibdeps
# finds them: libc6 and libtinfo6 (ncurses' terminfo library, the only part
# of ncurses the program calls; g++ links with --as-needed, so libncursesw6
# and libformw6 are not among them). The C++ library and libgcc are linked
# into the program (app/CMakeLists.txt), so libstdc++6 and libgcc-s1 are not
# either.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
