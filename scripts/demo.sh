#!/usr/bin/env bash
# Builds Kelvora and creates the embedded demo installation in build/demo, or
# in the new folder given (a SQLite database with the family schema, its data
# source and settings), then prints how to start the program against it.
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
"$KELVORA_BUILD_DIR/src/kelvora-cli" demo "$demo"
