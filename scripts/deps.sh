#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Does nothing when they are all present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libgl-dev libxkbcommon-dev
  fonts-liberation2 fonts-dejavu-core fontconfig libfontconfig-dev
  lilypond-fonts
  abcmidi abcm2ps
  libxml2-dev libxml2-utils libgif-dev libjpeg-dev
  # Scanning, and the scanner backends whose "test" device gives pictures
  # without hardware.
  libsane-dev libsane1 sane-utils
  xvfb xauth xdotool
  # Reads what the program put on the desktop's clipboard.
  xclip
  # What the printing and PDF tests read pages with, and the fonts these
  # tools bring along (the program must not depend on which are present).
  fonts-urw-base35 fonts-noto-mono fonts-droid-fallback
  poppler-utils qpdf ghostscript imagemagick
  # Independent readers of the PCX, TIFF and GIF pictures the program writes.
  netpbm libtiff-tools giflib-tools
  # MIDI output (built-in synthesizer with its SoundFont, sequencer ports) and
  # the independent readers the MIDI file tests check written files with.
  libfluidsynth-dev fluid-soundfont-gm librtmidi-dev libasound2-dev midicsv python3-mido
  # The menu walk reads the running program's menus through the desktop's
  # accessibility bus and watches its windows through X.
  dbus at-spi2-core python3-dbus python3-gi python3-xlib python3-pil
  # Opens an exported PDF in the desktop's viewer.
  xdg-utils
  # What the install test checks the menu entry, the file types and the
  # software centre's description with (xdg-mime asks GIO for a file's type),
  # and what the Debian package is made with (dpkg-shlibdeps; CPack finds the
  # programs to scan with file).
  desktop-file-utils appstream shared-mime-info libglib2.0-bin dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root (su -), or install sudo and add yourself to group sudo:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
