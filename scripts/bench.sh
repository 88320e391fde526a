#!/usr/bin/env bash
# Benchmarks: builds Kelvora, writes shipped-size data files, starts a private
# PostgreSQL (fsync on, as a real server runs) and prints, on SQLite and
# PostgreSQL, records per second of the CUPS loader against the naive way and
# the ceiling, then the whole catalogue per loader family with the statements
# and commits per line and the CUPS family on PostgreSQL against COPY of the
# same rows, the scale table (CUPS and institutions at 1, 4 and 16 times the
# shipped size: microseconds per line and peak memory), the same CUPS and
# institution tasks through the desktop program's window (offscreen) beside
# kelvora-cli at each of those sizes; last, the peak memory of kelvora-cli run and
# check on files far beyond the shipped sizes (`--memoria`: only that table).
# Timings and memory are for reading, never for pass or fail.
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
build=$KELVORA_BUILD_DIR
"$raiz/scripts/construye.sh"

# Peak resident memory (GNU time's maximum RSS) of `run` and `check` on the
# SQLite demo installation, one data file replaced per case: a file of 300 MB
# (lines of about 1 KB whose names the loader cuts), a file of one 150 MB line
# without an end, and a million lines without separators under
# --on-error continue. Also the bytes written on standard error and of the
# JSON report.
memoria() {
  local cli="$build/src/kelvora-cli" dir="$build/memoria"
  rm -rf "$dir"
  mkdir -p "$dir"
  KELVORA_PASSWORD=banco "$cli" demo "$dir/demo" >/dev/null
  local archivos="$dir/demo/Archivos" tiempo="$dir/tiempo"
  mide() { # case, command, key, what the command writes → one row
    local caso=$1 orden=$2 clave=$3
    if [ "$orden" = run ]; then
      ODBCINI="$dir/demo/odbc.ini" KELVORA_PASSWORD=banco /usr/bin/time -f '%e %M' -o "$tiempo" \
        "$cli" run --system-dir "$dir/demo" --app-dir "$dir/demo" --user DEMO --on-error continue \
        --report "$dir/informe.json" "$clave" >/dev/null 2>"$dir/salida" || true
    else
      /usr/bin/time -f '%e %M' -o "$tiempo" "$cli" check --app-dir "$dir/demo" "$clave" >"$dir/salida" 2>&1 || true
    fi
    local informe=-
    [ "$orden" = run ] && informe=$(stat -c %s "$dir/informe.json")
    read -r segundos kb < <(tail -n 1 "$tiempo")
    printf '%-24s %-6s %9s %12s %14s %12s\n' "$caso" "$orden" "$segundos" "$((kb / 1024))" \
      "$(stat -c %s "$dir/salida")" "$informe"
  }
  caso() { # case, key, data file, generator
    local nombre=$1 clave=$2 archivo=$3 generador=$4
    cp "$archivos/$archivo" "$dir/original"
    $generador >"$archivos/$archivo"
    mide "$nombre" run "$clave"
    mide "$nombre" check "$clave"
    mv "$dir/original" "$archivos/$archivo"
  }
  # `yes` ends on the broken pipe: not a failure here.
  archivo300() { (set +o pipefail; yes "01,Seccion de prueba $(printf 'x%.0s' {1..1000})" | head -c 300M); }
  unaLinea() { head -c 150M /dev/zero | tr '\0' 'x'; }
  malas() { (set +o pipefail; yes 'linea sin separadores' | head -n 1000000); }
  echo "Memoria de kelvora-cli (SQLite, demo): RSS máx en MB"
  printf '%-24s %-6s %9s %12s %14s %12s\n' caso orden segundos "RSS máx MB" "salida bytes" "informe"
  caso "300 MB, líneas de 1 KB" CupsSeccion "Tabla CupsSeccion.txt" archivo300
  caso "una línea de 150 MB" CupsSeccion "Tabla CupsSeccion.txt" unaLinea
  caso "1 000 000 líneas malas" Servicios "Servicios.txt" malas
  rm -rf "$dir"
}

if [ "${1:-}" = --memoria ]; then
  memoria
  exit 0
fi

# shellcheck source=scripts/postgres.sh
. "$raiz/scripts/postgres.sh"
inicia_postgres "$build/postgres-banco" on

datos="$build/datos-envio"
"$build/tools/kelvora-genera-datos" "$datos"
"$build/bench/kelvora-bench-cups" "$datos"
echo
"$build/bench/kelvora-bench-catalogo" "$datos"
echo
# The CUPS and institution files at 4 and 16 times the shipped size.
for veces in 4 16; do
  "$build/tools/kelvora-genera-datos" "$build/datos-x$veces" "$veces"
done
"$build/bench/kelvora-bench-escala" 1="$datos" 4="$build/datos-x4" 16="$build/datos-x16"
echo
"$build/bench/kelvora-bench-escritorio" "$build/src/kelvora-cli" 1="$datos" 4="$build/datos-x4" 16="$build/datos-x16"
memoria
