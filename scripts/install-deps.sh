#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and is missing,
# and the packages named as arguments (the Windows build's tools).
set -euo pipefail
packages=("$@"
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    zlib1g-dev libsodium-dev
    libxapian-dev libpoppler-cpp-dev libzip-dev libfreexl-dev catdoc poppler-data
    libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-osd tesseract-ocr-eng
    tesseract-ocr-chi-sim tesseract-ocr-chi-tra qt6-image-formats-plugins
    fonts-wqy-microhei qt6-translations-l10n
    clang-14 libclang-rt-14-dev
    dpkg-dev lintian
    bash-completion
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
