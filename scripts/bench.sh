#!/usr/bin/env bash
# Benchmarks: builds Kelvora, writes shipped-size data files, starts a private
# PostgreSQL (fsync on, as a real server runs) and prints, on SQLite and
# PostgreSQL, the whole catalogue as users run it (kelvora-cli run per loader
# family, and the CUPS task alone on a clean file and with lines the engine
# refuses) against each family's honest ceiling (the same final rows written
# into the real tables through the engine's own library, in one transaction,
# checked equal to the program's) and the naive way, with the statements and
# commits per line; the scale table (CUPS and institutions at 1, 4 and 16
# times the shipped size, loaders called in process: microseconds per line
# and peak memory), the same CUPS and institution tasks through the desktop
# program's window (offscreen) beside kelvora-cli at each of those sizes;
# last, the peak memory of kelvora-cli run and check on files far beyond the
# shipped sizes (`--memoria`: only that table). Timings and memory are for
# reading, never for pass or fail; a run that is refused or fails (an exit
# code, a report or row counts other than the case's) stops the script with
# a non-zero exit code and says why, and prints no time for it.
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
build=$KELVORA_BUILD_DIR
"$raiz/scripts/construye.sh"

# The program's lock lives in a folder of this run alone (made 0700), so a
# copy that the user runs meanwhile neither refuses the benchmark's runs nor
# is refused by them.
export XDG_RUNTIME_DIR=$build/bloqueo-banco
rm -rf "$XDG_RUNTIME_DIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"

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
  mide() { # case, command, key, the exit code the case must end with → one row
    local caso=$1 orden=$2 clave=$3 esperado=$4 codigo=0
    rm -f "$dir/informe.json"
    if [ "$orden" = run ]; then
      ODBCINI="$dir/demo/odbc.ini" KELVORA_PASSWORD=banco /usr/bin/time -f '%e %M' -o "$tiempo" \
        "$cli" run --system-dir "$dir/demo" --app-dir "$dir/demo" --user DEMO --on-error continue \
        --report "$dir/informe.json" "$clave" >/dev/null 2>"$dir/salida" || codigo=$?
    else
      /usr/bin/time -f '%e %M' -o "$tiempo" "$cli" check --app-dir "$dir/demo" "$clave" >"$dir/salida" 2>&1 \
        || codigo=$?
    fi
    if [ "$codigo" -ne "$esperado" ]; then
      echo "bench.sh: memoria, $caso: kelvora-cli $orden $clave terminó con el código $codigo, no $esperado:" >&2
      tail -n 20 "$dir/salida" >&2
      exit 1
    fi
    local informe=-
    if [ "$orden" = run ]; then
      if ! grep -q "\"codigoSalida\": *$esperado\b" "$dir/informe.json" 2>/dev/null; then
        echo "bench.sh: memoria, $caso: el informe de kelvora-cli run falta o no dice el código $esperado" >&2
        exit 1
      fi
      informe=$(stat -c %s "$dir/informe.json")
    fi
    read -r segundos kb < <(tail -n 1 "$tiempo")
    printf '%-24s %-6s %9s %12s %14s %12s\n' "$caso" "$orden" "$segundos" "$((kb / 1024))" \
      "$(stat -c %s "$dir/salida")" "$informe"
  }
  caso() { # case, key, data file, generator, exit code of run and of check
    local nombre=$1 clave=$2 archivo=$3 generador=$4
    cp "$archivos/$archivo" "$dir/original"
    $generador >"$archivos/$archivo"
    mide "$nombre" run "$clave" "$5"
    mide "$nombre" check "$clave" "$6"
    mv "$dir/original" "$archivos/$archivo"
  }
  # `yes` ends on the broken pipe: not a failure here.
  archivo300() { (set +o pipefail; yes "01,Seccion de prueba $(printf 'x%.0s' {1..1000})" | head -c 300M); }
  unaLinea() { head -c 150M /dev/zero | tr '\0' 'x'; }
  malas() { (set +o pipefail; yes 'linea sin separadores' | head -n 1000000); }
  echo "Memoria de kelvora-cli (SQLite, demo): RSS máx en MB"
  printf '%-24s %-6s %9s %12s %14s %12s\n' caso orden segundos "RSS máx MB" "salida bytes" "informe"
  # The long names are cut and the lines loaded (0); a line without an end
  # beyond the limit is reported as an error (1), and so are a million lines
  # without separators, which --on-error continue passes over.
  caso "300 MB, líneas de 1 KB" CupsSeccion "Tabla CupsSeccion.txt" archivo300 0 0
  caso "una línea de 150 MB" CupsSeccion "Tabla CupsSeccion.txt" unaLinea 1 1
  caso "1 000 000 líneas malas" Servicios "Servicios.txt" malas 1 1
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
"$build/bench/kelvora-bench-catalogo" "$build/src/kelvora-cli" "$datos"
echo
# The CUPS and institution files at 4 and 16 times the shipped size.
for veces in 4 16; do
  "$build/tools/kelvora-genera-datos" "$build/datos-x$veces" "$veces"
done
"$build/bench/kelvora-bench-escala" 1="$datos" 4="$build/datos-x4" 16="$build/datos-x16"
echo
"$build/bench/kelvora-bench-escritorio" "$build/src/kelvora-cli" 1="$datos" 4="$build/datos-x4" 16="$build/datos-x16"
memoria
