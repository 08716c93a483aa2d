#!/usr/bin/env bash
# Installs every Debian package the project needs, once. Safe to run again: when all
# packages are present apt is not touched at all.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config clang-format
  # clang and its libFuzzer runtime for the fuzz targets
  clang-14 libclang-rt-14-dev
  # Qt: widgets, SQL, print support, test
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Firebird: client, driver, embedded engine, tools, server for network tests
  libqt6sql6-ibase libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  # MariaDB for the MySQL dialect tests
  mariadb-server libqt6sql6-mysql
  # ODBC: SQL Server (FreeTDS) and .mdb (mdbtools)
  libqt6sql6-odbc tdsodbc odbc-mdbtools
  # spreadsheets (written, read back in tests, unzipped by the benchmark), cipher
  libxlsxwriter-dev zlib1g-dev python3-openpyxl unzip nettle-dev
  # locale sources (tests build a comma-decimal locale with localedef)
  locales
  # Korean glyphs, headless screenshots
  fonts-nanum xvfb xdotool imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}" >&2
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}" >&2
