#!/usr/bin/env bash
# Builds the Debian package from the source tree twice, as a maintainer
# would (`dpkg-buildpackage -us -uc -b` in a clean copy), in two copies at
# different paths, and checks it: the two builds are bit-identical and name
# neither path; lintian --pedantic on the .changes has nothing to say, at any
# level; the files it holds; its Depends; the C++ library linked shared; the
# changelog's latest entry is the version the packaged program prints, and
# the manual page names no other; the copyright's licence is LICENSE; and the
# systemd units pass `systemd-analyze verify` and their command regenerates a
# board's directory. Without the Debian tools it needs the test is skipped
# (exit 77).
#
# $1: the source tree.
set -euo pipefail

src="$(realpath "$1")"

for tool in dpkg-buildpackage dh lintian systemd-analyze systemd-escape readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup-deps.sh installs it)"
    exit 77
  fi
done

tmp="$(mktemp -d "${TMPDIR:-/tmp}/wren-package.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A clean tree: the sources as git knows them (committed or not, ignored
# files such as build trees left out), or all but the build trees.
copy_sources() {
  mkdir -p "$1"
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z -co --exclude-standard |
      xargs -0 cp --parents -P -t "$1" 2>/dev/null) || true
    # Files deleted in the work tree but still known to git are skipped by
    # cp; anything else missing is a failure below.
  else
    (cd "$src" && find . -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name '.git' \
      -exec cp -a -t "$1" {} +)
  fi
  [ -f "$1/debian/rules" ] || fail "no debian/rules in the copy of $src"
}

one="$tmp/one/wren-slate"
two="$tmp/second/place/further/down/wren-slate-copy"
copy_sources "$one"
copy_sources "$two"

jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 4 ] && jobs=4
build() {
  (cd "$1" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
    >"$1.log" 2>&1
}
build "$one" &
first=$!
build "$two" &
second=$!
wait "$first" || { tail -40 "$one.log" >&2; fail "dpkg-buildpackage failed in $one"; }
wait "$second" || { tail -40 "$two.log" >&2; fail "dpkg-buildpackage failed in $two"; }

out="$(dirname "$one")"
changes=("$out"/wren-slate_*.changes)
[ ${#changes[@]} -eq 1 ] && [ -f "${changes[0]}" ] || fail "no single .changes: ${changes[*]}"
debs=("$out"/wren-slate_*.deb)
deb="${debs[0]}"
version="$(dpkg-deb -f "$deb" Version)"
arch="$(dpkg-deb -f "$deb" Architecture)"
[ "$arch" = "$(dpkg --print-architecture)" ] || fail "architecture $arch"
[ "$(basename "$deb")" = "wren-slate_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"

# Reproducible: every package of the second build is the first's, byte for
# byte (the debug symbols too).
for built in "$out"/*.deb; do
  other="$(dirname "$two")/$(basename "$built")"
  [ -f "$other" ] || fail "the second build made no $(basename "$built")"
  cmp -s "$built" "$other" || fail "$(basename "$built") differs between the two builds"
done

files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
expected="./lib/systemd/system/wren-slate-generate@.service
./lib/systemd/system/wren-slate-generate@.timer
./usr/bin/wren-slate
./usr/share/doc/wren-slate/changelog.gz
./usr/share/doc/wren-slate/copyright
./usr/share/man/man1/wren-slate.1.gz"
[ "$files" = "$expected" ] || fail "the package holds:
$files"

# The libraries, without their versions, that README.md's Installing lists.
depends="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | sort | paste -sd' ')"
[ "$depends" = "libc6 libgcc-s1 libstdc++6 libtinfo6" ] || fail "Depends: $depends"

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/bin/wren-slate"
readelf -d "$program" | grep 'NEEDED.*\[libstdc++\.so\.6\]' >/dev/null ||
  fail "the packaged program does not load libstdc++.so.6: $(readelf -d "$program" | grep NEEDED)"
# Neither build's path is in any file (the debug symbols' names included).
for dir in "$one" "$two"; do
  if grep -rlaF "$dir" "$root" >/dev/null; then
    fail "the package names the build path $dir: $(grep -rlaF "$dir" "$root")"
  fi
done

latest="$(zcat "$root/usr/share/doc/wren-slate/changelog.gz" | head -1)"
[[ "$latest" == "wren-slate ($version) "* ]] ||
  fail "the changelog's latest entry is '$latest', the package's version $version"
printed="$("$program" --version)" || fail "packaged program: --version exit $?"
[ "$printed" = "Wren-Slate v$version" ] || fail "packaged program printed '$printed'"
# The manual page names the same version wherever it names one.
manual_versions="$(zcat "$root/usr/share/man/man1/wren-slate.1.gz" |
  grep -o 'Wren-Slate v[^" ]*' | sort -u)"
[ "$manual_versions" = "Wren-Slate v$version" ] ||
  fail "the manual page names '$manual_versions', the package's version $version"

# The copyright file's licence (its last paragraph, that of the licence's
# text), unfolded, is LICENSE below the copyright line.
awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
  "$root/usr/share/doc/wren-slate/copyright" | sed 's/^ //; s/^\.$//' >"$tmp/declared"
sed '1,/^$/d' "$src/LICENSE" >"$tmp/license"
diff -u "$tmp/license" "$tmp/declared" >&2 || fail "debian/copyright's licence is not LICENSE's"

# lintian warns on stderr that it runs as root; its findings go to stdout.
set +e
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "${changes[0]}" \
  >"$tmp/lintian.txt" 2>"$tmp/lintian.err"
code=$?
set -e
cat "$tmp/lintian.txt"
[ "$code" -eq 0 ] || { cat "$tmp/lintian.err" >&2; fail "lintian exit $code"; }

# The units, for a board's directory: verified as systemd loads them (with
# the program at the path the package puts it, which is not installed here),
# then the service's command run where the service runs it.
board="$tmp/board dir"
mkdir -p "$board"
printf 'The Test Board\r\n' >"$board/Wrenslt.CFG"
printf 'Today\r\n' >"$board/NEWS.BUL"
printf 'Tomorrow\r\n' >"$board/more.bul"
instance="$(systemd-escape --path "$board")"
units="$tmp/units"
mkdir -p "$units"
for unit in "$root"/lib/systemd/system/*; do
  sed "s|/usr/bin/wren-slate|$program|" "$unit" >"$units/$(basename "$unit")"
done
for type in service timer; do
  ln -s "wren-slate-generate@.$type" "$units/wren-slate-generate@$instance.$type"
done
grep -qx 'Persistent=true' "$units/wren-slate-generate@.timer" || fail "the timer is not Persistent"
systemd-analyze verify --man=no "$units/wren-slate-generate@$instance.timer" \
  "$units/wren-slate-generate@$instance.service" >"$tmp/verify.txt" 2>&1 ||
  { cat "$tmp/verify.txt" >&2; fail "systemd-analyze verify"; }
[ ! -s "$tmp/verify.txt" ] || { cat "$tmp/verify.txt" >&2; fail "systemd-analyze verify complained"; }
working="$(sed -n 's/^WorkingDirectory=//p' "$units/wren-slate-generate@.service")"
command="$(sed -n 's/^ExecStart=//p' "$units/wren-slate-generate@.service")"
[ "$working" = "%f" ] || fail "the service works in '$working', not the instance's directory"
(cd "$board" && $command) || fail "the service's command '$command' exit $?"
for made in NEWS.ASC NEWS.ANS more.ASC more.ANS; do
  [ -s "$board/$made" ] || fail "the service's command wrote no $made"
done

echo "ok: $(basename "$deb") built twice bit-identical, lintian clean, files, Depends," \
  "shared libstdc++, changelog, licence, systemd units"
