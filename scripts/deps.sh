#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks
# need, but only those that are missing, so that a second run costs a second.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang make pkg-config libgtest-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation
  libsdl2-dev liblcms2-dev libsane-dev sane-utils libpng-dev zlib1g-dev
  # independent tools that check what we write and make files we did not write
  imagemagick libtiff-tools libjpeg-turbo-progs giflib-tools netpbm
  ghostscript python3-pil libvips-tools libmagickcore-6.q16-6-extra
  # the MIME types of file extensions, for the associations mirrored to the desktop
  shared-mime-info
  # the expand format's compressor and expander, the desktop entries' checker
  mscompress desktop-file-utils
  # a resource lister that the plug-in tests check their NE fixtures with
  icoutils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
