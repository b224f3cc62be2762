#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Snipkeeper need.
# Only missing packages are installed; the package lists are refreshed first. The spreadsheet
# program (libreoffice-calc-nogui) serves a test that saves an exported CSV file as a spreadsheet
# in another locale would and imports the result. libmdb (mdbtools-dev) reads the Jet files that
# coupons were kept in before, to convert them; python3 writes such files for the tests. With the
# argument "clang" it also installs clang and its fuzzer and sanitizer libraries, which the
# sanitizer suite (scripts/test-sanitizers.sh) and the fuzz targets (scripts/fuzz.sh) are built with.
# libcups (libcups2-dev) tells the program whether a printer's queue takes and took a job; the
# printing tests start a CUPS server of their own (cups) on a queue of the cups-pdf driver's
# (printer-driver-cups-pdf).
# With "fixtures" it installs Gnumeric and generates the locales de_DE.UTF-8 and en_GB.UTF-8, which
# tests/csv/data/make_files.py writes the spreadsheet files of the CSV tests with. With "package"
# it installs what builds and checks the Debian package (scripts/package.sh): dpkg-shlibdeps, which
# finds the package's Depends, and lintian.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev libsqlite3-dev sqlite3 mdbtools-dev python3 libcups2-dev
  cups printer-driver-cups-pdf
  xvfb xauth imagemagick poppler-utils
  fonts-liberation fonts-dejavu-core clang-format
  librsvg2-bin desktop-file-utils shared-mime-info libxml2-utils libglib2.0-bin appstream man-db
  libreoffice-calc-nogui
)
if [ "${1:-}" = clang ]; then
  packages+=(clang libclang-rt-dev)
fi
if [ "${1:-}" = fixtures ]; then
  packages+=(gnumeric locales)
fi
if [ "${1:-}" = package ]; then
  packages+=(dpkg-dev lintian)
fi

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = fixtures ]; then
  generate=""
  for l in de_DE.UTF-8 en_GB.UTF-8; do
    if ! locale -a | grep -qix "${l/UTF-8/utf8}"; then
      $sudo_cmd sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
      generate=1
    fi
  done
  if [ -n "$generate" ]; then
    $sudo_cmd locale-gen
  fi
fi
