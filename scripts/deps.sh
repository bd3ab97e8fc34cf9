#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when all are present.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libsqlite3-dev libssl-dev qt6-base-dev qt6-svg-dev qt6-translations-l10n
      fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
      poppler-utils  # pdftotext: tests read text positions back from written PDFs
      fuse3 exfat-fuse exfatprogs)  # saves are tested on an exFAT disk mounted through FUSE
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
