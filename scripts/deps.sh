#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when all are present.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libsqlite3-dev libssl-dev qt6-base-dev qt6-svg-dev qt6-translations-l10n
      fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
      libcups2-dev   # jobs go to the print server through its own library, which tells a refusal
      libavahi-client-dev  # the address of a printer announced on the network, found under a wait the program can stop
      cups-daemon cups-client  # tests start a print server of their own
      cups cups-filters ghostscript cups-ipp-utils  # with real printer descriptions; ipptool and gs read back what a queue printed
      poppler-utils  # pdftotext: tests read text positions back from written PDFs
      avahi-daemon dbus-daemon iproute2  # tests of printers announced on the network: a private bus and avahi on loopback in a network namespace of the test's own
      libcrypt-dev  # crypt(): the password of a system user the tests make in a private copy of /etc for their print server
      fuse3 bindfs exfat-fuse exfatprogs  # file tests on FUSE and exFAT disks
      xvfb openbox x11-utils xdotool libxcb1-dev  # window places under a window manager: an X server, openbox, xwininfo/xprop, the mouse, a desktop panel of the tests; the program asks the window manager for a window's frame
      twm)  # a window manager that frames windows and publishes no frame: the frame is then Qt's reading
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
