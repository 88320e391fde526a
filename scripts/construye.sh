#!/usr/bin/env bash
# Installs with apt what Kelvora needs on Debian bookworm (only what is
# missing) and builds it with -j2 into $KELVORA_BUILD_DIR (default build/).
set -euo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KELVORA_BUILD_DIR:-$raiz/build}

paquetes=(g++ cmake pkgconf qt6-base-dev unixodbc unixodbc-dev odbcinst libsqliteodbc
          odbc-postgresql tdsodbc postgresql postgresql-client googletest libgtest-dev dpkg-dev sqlite3
          libsqlite3-dev libpq-dev libssl-dev libxcb1-dev)
faltan=()
for paquete in "${paquetes[@]}"; do
  dpkg-query -W -f='${Status}' "$paquete" 2>/dev/null | grep -q 'install ok installed' \
    || faltan+=("$paquete")
done
if ((${#faltan[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Instalando: ${faltan[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${faltan[@]}"
fi

cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2
