#!/usr/bin/env bash
# Benchmarks: builds Kelvora, writes shipped-size data files, starts a private
# PostgreSQL (fsync on, as a real server runs) and prints, on SQLite and
# PostgreSQL, records per second of the CUPS loader against the naive way and
# the ceiling, then the whole catalogue per loader family with the statements
# and commits per line, and last the CUPS family through the desktop
# program's window (offscreen) beside kelvora-cli. Timings are for reading,
# never for pass or fail.
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
build=$KELVORA_BUILD_DIR
"$raiz/scripts/construye.sh"

# shellcheck source=scripts/postgres.sh
. "$raiz/scripts/postgres.sh"
inicia_postgres "$build/postgres-banco" on

datos="$build/datos-envio"
"$build/tools/kelvora-genera-datos" "$datos"
"$build/bench/kelvora-bench-cups" "$datos"
echo
"$build/bench/kelvora-bench-catalogo" "$datos"
echo
"$build/bench/kelvora-bench-escritorio" "$datos" "$build/src/kelvora-cli"
