#!/usr/bin/env bash
# Builds Kelvora and runs every test, on a fresh Debian bookworm machine too:
# installs what is missing, builds, starts a private PostgreSQL on loopback,
# runs CTest, stops the server and returns CTest's status.
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
build=$KELVORA_BUILD_DIR

"$raiz/scripts/construye.sh"

# shellcheck source=scripts/postgres.sh
. "$raiz/scripts/postgres.sh"
inicia_postgres "$build/postgres"
export QT_QPA_PLATFORM=offscreen

set +e
ctest --test-dir "$build" --output-on-failure
estado=$?
set -e
exit $estado
