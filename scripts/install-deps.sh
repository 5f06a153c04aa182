#!/usr/bin/env bash
# Installs the Debian packages Tillory needs, through sudo when not root.
#   install-deps.sh            everything: build, run, tests and benchmarks
#   install-deps.sh --run      what building and running the program needs
#   install-deps.sh --package  what building the Debian package needs; installing
#                              the package then brings what the program runs with
set -euo pipefail

BUILD=(
  build-essential cmake pkg-config
  qtbase5-dev qt5-qmake
  libspdlog-dev rapidjson-dev libicu-dev
  libsimdjson-dev
  qttools5-dev qttools5-dev-tools  # lrelease, for the Serbian texts of Qt's buttons
  libharfbuzz-dev                  # shaping other scripts on the printed invoice
  libqrencode-dev                  # payment codes on the printed invoice
  libfontconfig-dev                # the interface's Chinese and emoji faces
  zlib1g-dev                       # the saved-invoice index's checksum (CRC-32)
  libhyphen-dev                    # words hyphenated on the printed invoice
  libqpdf-dev liblcms2-dev         # Factur-X: the PDF/A-3 structure, the sRGB output intent
  file                             # CPack's Debian generator needs it
)
RUN=( # the package's own dependencies (cmake/desktop.cmake)
  qttranslations5-l10n
  fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji
  fonts-liberation2                # the printed invoice's sans faces
  fonts-noto-core                  # other scripts (Arabic, Hebrew, Thai, ...) on the printed invoice
  hyphen-de hyphen-es hyphen-en-gb hyphen-sr  # each language's hyphenation patterns
  xdg-utils                        # xdg-email: Send by e-mail opens the desktop's mail program
)
TEST=(
  desktop-file-utils appstream libglib2.0-bin  # the menu entry and metadata checked and started
  shared-mime-info                 # ... and a saved record opened through its file type
  xdg-user-dirs                    # the menu entry's Documents folder, in the same check
  libpoppler-qt5-dev poppler-utils # reading printed invoices back in tests and scripts
  python3-reportlab                # the PDF benchmark's comparison
  libzbar-dev zbar-tools           # reading payment codes back in tests
  libxml2-utils                    # e-invoices checked against the UBL 2.1 schema in tests
  python3 default-jre-headless libsaxonhe-java  # ... and by the official EN 16931 and XRechnung rules
  qpdf                             # ... and Factur-X PDFs by the kit's container checks (with poppler-utils)
  faketime                         # the suite run again in other years
  locales-all                      # ... and pages made under a German C locale (decimal comma)
)

case "${1:-}" in
  --package) PACKAGES=("${BUILD[@]}") ;;
  --run) PACKAGES=("${BUILD[@]}" "${RUN[@]}") ;;
  "") PACKAGES=("${BUILD[@]}" "${RUN[@]}" "${TEST[@]}") ;;
  *) echo "usage: $0 [--run | --package]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
