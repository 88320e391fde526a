#!/usr/bin/env bash
# Builds the Debian package of Kelvora on Debian bookworm: installs what is
# missing with apt, builds with -j2 into $KELVORA_BUILD_DIR (default build/)
# and packs the installation with CPack into kelvora_VERSION_ARCH.deb there.
# Then: apt install ./build/kelvora_*.deb
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
build=$KELVORA_BUILD_DIR

"$raiz/scripts/construye.sh"
cpack --config "$build/CPackConfig.cmake" -B "$build"
rm -rf "$build/_CPack_Packages"
ls -1 "$build"/kelvora_*.deb
