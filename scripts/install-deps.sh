#!/usr/bin/env bash
# Installs the Debian packages Tillory needs to build, test and run.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qtbase5-dev qt5-qmake
  libspdlog-dev rapidjson-dev libicu-dev
  libsimdjson-dev
  qttools5-dev qttools5-dev-tools qttranslations5-l10n
  desktop-file-utils appstream libglib2.0-bin
  fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji
  fonts-liberation2                # the printed invoice's sans faces
  libpoppler-qt5-dev poppler-utils # reading printed invoices back in tests and scripts
  python3-reportlab                # the PDF benchmark's comparison
  libharfbuzz-dev                  # shaping other scripts on the printed invoice
  libqrencode-dev                  # payment codes on the printed invoice
  libzbar-dev zbar-tools           # reading payment codes back in tests
  fonts-noto-core                  # other scripts (Arabic, Hebrew, Thai, ...) on the printed invoice
  file                             # CPack's Debian generator needs it
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
