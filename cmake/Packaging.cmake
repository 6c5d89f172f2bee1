# Installing and packaging: the program in bin, its manual page in
# share/man/man1, and a Debian package of both built by CPack
# (`cpack --config BUILD/CPackConfig.cmake`, or the `package` target).
include(GNUInstallDirs)

# The manual page goes into the package compressed, as Debian expects.
set(wren_manual ${PROJECT_SOURCE_DIR}/docs/wren-slate.1)
set(wren_manual_gz ${PROJECT_BINARY_DIR}/wren-slate.1.gz)
add_custom_command(
  OUTPUT ${wren_manual_gz}
  COMMAND gzip -9 -n -c ${wren_manual} > ${wren_manual_gz}
  DEPENDS ${wren_manual}
  COMMENT "Compressing the manual page")
add_custom_target(manual ALL DEPENDS ${wren_manual_gz})
install(FILES ${wren_manual_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's version is the program's own, as --version prints it.
file(STRINGS ${PROJECT_SOURCE_DIR}/app/shell.h wren_version_line REGEX "kVersion = \"v")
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
# Depends (libc6, libncursesw6, libtinfo6, libstdc++6, ...) from the
# libraries the program is linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
