#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack (into a temporary
# directory, not BUILD/package) and checks it: the files it holds, its
# Depends, that the changelog's latest entry and the manual page name the
# package's version, that the packaged program runs, and that lintian
# --pedantic has nothing to say.
# An optimised tree must give a package lintian finds no fault with at any
# level, hardening included; an unoptimised one (no _FORTIFY_SOURCE without
# the optimiser) nothing at the error and warning levels. Without lintian the
# test is skipped (exit 77).
#
# $1: the build tree; $2: its configuration (Debug, Release, ...).
set -euo pipefail

build="$(realpath "$1")"
config="$2"

if ! command -v lintian >/dev/null 2>&1; then
  echo "SKIP: lintian is not installed"
  exit 77
fi

tmp="$(mktemp -d "${TMPDIR:-/tmp}/wren-package.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb="${debs[0]}"
version="$(dpkg-deb -f "$deb" Version)"
arch="$(dpkg-deb -f "$deb" Architecture)"
[ "$(basename "$deb")" = "wren-slate_${version}_${arch}.deb" ] ||
  fail "package file named $(basename "$deb")"
[ "$arch" = "$(dpkg --print-architecture)" ] || fail "architecture $arch"

files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
expected="./usr/bin/wren-slate
./usr/share/doc/wren-slate/changelog.gz
./usr/share/doc/wren-slate/copyright
./usr/share/man/man1/wren-slate.1.gz"
[ "$files" = "$expected" ] || fail "the package holds:
$files"

# The libraries, without their versions, that README.md's Installing lists.
depends="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | sort | paste -sd' ')"
[ "$depends" = "libc6 libtinfo6" ] || fail "Depends: $depends"

dpkg-deb -x "$deb" "$tmp/root"
latest="$(zcat "$tmp/root/usr/share/doc/wren-slate/changelog.gz" | head -1)"
[[ "$latest" == "wren-slate ($version) "* ]] ||
  fail "the changelog's latest entry is '$latest', the package's version $version"
# The manual page names the same version wherever it names one.
manual_versions="$(zcat "$tmp/root/usr/share/man/man1/wren-slate.1.gz" |
  grep -o 'Wren-Slate v[^" ]*' | sort -u)"
[ "$manual_versions" = "Wren-Slate v$version" ] ||
  fail "the manual page names '$manual_versions', the package's version $version"
out="$("$tmp/root/usr/bin/wren-slate" --version)" || fail "packaged program: --version exit $?"
[ "$out" = "Wren-Slate v$version" ] || fail "packaged program printed '$out'"

case "$config" in
  Release | RelWithDebInfo | MinSizeRel) levels=error,warning,info,pedantic ;;
  *) levels=error,warning ;;
esac
# lintian warns on stderr that it runs as root; its findings go to stdout.
set +e
lintian --pedantic --display-info --fail-on "$levels" "$deb" >"$tmp/lintian.txt" 2>"$tmp/lintian.err"
code=$?
set -e
cat "$tmp/lintian.txt"
[ "$code" -eq 0 ] || { cat "$tmp/lintian.err" >&2; fail "lintian (failing on $levels) exit $code"; }
echo "ok: $(basename "$deb"), files, Depends, changelog, --version, lintian clean at $levels"
