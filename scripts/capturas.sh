#!/usr/bin/env bash
# Pictures of the windows for review: builds Kelvora and runs the capture
# program under Xvfb; the PNG files go to build/capturas (or the folder given).
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
"$raiz/scripts/construye.sh"
# A window manager (openbox) draws the title bars, so that the pictures of
# the screen show the message boxes' titles.
if ! command -v xvfb-run >/dev/null || ! command -v openbox >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends xvfb xauth openbox
fi
salida=${1:-$KELVORA_BUILD_DIR/capturas}
xvfb-run -a -s "-screen 0 1280x800x24" bash -c \
  'openbox & sleep 1; "$0" "$1"; estado=$?; kill %1; exit $estado' \
  "$KELVORA_BUILD_DIR/tools/kelvora-capturas" "$salida"
ls -1 "$salida"/*.png
