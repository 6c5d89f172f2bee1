#!/usr/bin/env bash
# Makes sure the Debian packages that a task needs are present:
#   setup-deps.sh build [PACKAGE...]   building and running the program
#   setup-deps.sh test [PACKAGE...]    that, and building and running every test
# and any further packages named. As root with apt-get it installs what is
# missing; otherwise it prints the exact apt-get line and stops.
set -euo pipefail

# What building the program needs (README.md's Installing lists the same).
build=(g++ cmake ninja-build libncurses-dev)
# What the tests add: GoogleTest and libvterm (found with pkg-config), tmux
# and the locales for the real-terminal tests, python3 and procps for the
# scripts, clang and its run-time libraries for the fuzz targets, and for the
# Debian package's test dpkg-buildpackage with debhelper and
# build-essential, lintian, and systemd (systemd-analyze); strace, acl and
# attr for the tests of crashes and of files rewritten in place; GNU screen,
# a terminal the program is drawn in for real.
test=(pkg-config libgtest-dev libvterm-dev tmux locales python3 procps clang libclang-rt-14-dev
      build-essential dpkg-dev debhelper lintian systemd strace acl attr screen)

case "${1:-}" in
  build) packages=("${build[@]}") ;;
  test) packages=("${build[@]}" "${test[@]}") ;;
  *)
    echo "usage: $0 build|test [PACKAGE...]" >&2
    exit 2
    ;;
esac
shift
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
