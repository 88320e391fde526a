#!/usr/bin/env bash
# Pictures of the windows for review: builds Kelvora and runs the capture
# program under Xvfb; the PNG files go to build/capturas (or the folder given).
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
"$raiz/scripts/construye.sh"
if ! command -v xvfb-run >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q xvfb xauth
fi
salida=${1:-$KELVORA_BUILD_DIR/capturas}
xvfb-run -a -s "-screen 0 1280x800x24" "$KELVORA_BUILD_DIR/tools/kelvora-capturas" "$salida"
ls -1 "$salida"/*.png
