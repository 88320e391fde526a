#!/usr/bin/env bash
# Builds Kelvora, creates the embedded demo installation in build/demo (or in
# the new folder given): a SQLite database with the family schema, its data
# source and settings. Then runs every catalogue task against it headless and
# prints the summary, and how to start the desktop program.
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
"$raiz/scripts/construye.sh"

# The default folder is rebuilt on every call; a folder given as argument
# must be new (the command refuses to overwrite an installation).
demo=${1:-}
if [ -z "$demo" ]; then
  demo=$KELVORA_BUILD_DIR/demo
  rm -rf "$demo"
fi
cli="$KELVORA_BUILD_DIR/src/kelvora-cli"
# The password of the demo user, chosen here so that the headless run can
# log in; the login window takes six characters.
export KELVORA_PASSWORD=${KELVORA_PASSWORD:-$(tr -dc 'A-HJ-NP-Z2-9' </dev/urandom | head -c 6)}
"$cli" demo "$demo"
demo=$(cd "$demo" && pwd)
echo "  Contraseña del usuario DEMO: $KELVORA_PASSWORD"
echo
echo "Ejecución de todas las tareas del catálogo sin ventanas:"
set +e
ODBCINI="$demo/odbc.ini" "$cli" run --system-dir "$demo" --app-dir "$demo" --user DEMO --all \
  --sql-log "$demo/sentencias.log" 2>"$demo/ejecucion.log"
estado=$?
set -e
echo "(mensajes en $demo/ejecucion.log, sentencias en $demo/sentencias.log; código de salida $estado)"
