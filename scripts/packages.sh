#!/usr/bin/env bash
# Installs what building, running and testing need (Debian 12, as root).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkgconf ccache git
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libcurl4-openssl-dev libxlsxwriter-dev libsodium-dev
  libarchive-dev            # backup archives (tar with a manifest)
  libsqlite3-dev            # the SQLite restore uses SQLite's online backup
  zlib1g-dev                # the stored diagrams' PNG data
  libglpk-dev               # the LP relaxation of the cutting planner
  coinor-libcbc-dev         # the cutting planner's exact step (arc-flow model as a MIP)
  libqrencode-dev           # QR codes on the piece labels
  zbar-tools                # tests decode the labels' QR codes (zbarimg)
  qt6-svg-dev               # the dimensioned diagram as SVG
  poppler-utils             # tests read the PDFs back (pdftotext, pdfinfo, pdftoppm)
  fonts-noto-cjk qt6-translations-l10n   # Qt's own texts (standard buttons, file dialogs) in Chinese
  postgresql-15 postgresql-client-15
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pyftpdlib python3-openpyxl
  dpkg-dev file binutils    # the .deb: dpkg-shlibdeps and file for cpack, readelf for its test
  lintian                   # the package test checks the .deb as Debian does
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
