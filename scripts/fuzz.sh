#!/usr/bin/env bash
# Fuzzing with clang's libFuzzer: builds the three targets of fuzz/ (the
# data-file reader and field splitter, the settings-file reader and writer,
# the statement translator) with AddressSanitizer and UndefinedBehaviorSanitizer
# into a build folder of their own, then runs each for a bounded time from
# the committed seeds (fuzz/semillas, the sample data files). Installs clang
# with apt when it is missing; the normal build never needs it.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]      (default 60)
#
# New inputs are kept in the build folder's corpus; a crash or hang leaves
# its input beside it (crash-*, timeout-*, oom-*) and the status is 1.
set -euo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
segundos=${1:-60}
build=${KELVORA_FUZZ_DIR:-$raiz/build-fuzz}

if ! command -v clang++ >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Instalando: clang"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q clang
fi

cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKELVORA_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_ArchivoDatos fuzz_Perfil fuzz_Traductor

# Target, longest input, then its seed folders. A data-file seed's first
# two bytes choose the separator and the field count.
objetivos=(
  "ArchivoDatos 16384 $raiz/fuzz/semillas/datos $raiz/Archivos"
  "Perfil 8192 $raiz/fuzz/semillas/perfil"
  "Traductor 8192 $raiz/fuzz/semillas/traductor"
)
estado=0
resumen=()
for linea in "${objetivos[@]}"; do
  read -r objetivo largo semillas <<<"$linea"
  corpus="$build/corpus/$objetivo"
  hallazgos="$build/hallazgos/$objetivo"
  mkdir -p "$corpus" "$hallazgos"
  echo "== $objetivo: $segundos s" >&2
  set +e
  # shellcheck disable=SC2086
  (cd "$hallazgos" && ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_$objetivo" -max_total_time="$segundos" \
    -timeout=10 -rss_limit_mb=2048 -max_len="$largo" -print_final_stats=1 "$corpus" $semillas \
    2>"$build/fuzz-$objetivo.log")
  salida=$?
  set -e
  ejecuciones=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$objetivo.log" | grep -o '[0-9]*$' || echo 0)
  encontrados=$(find "$hallazgos" -type f | wc -l)
  resumen+=("$(printf '%-14s %10s ejecuciones  %4s entradas en el corpus  %2s hallazgos' "$objetivo" \
    "$ejecuciones" "$(find "$corpus" -type f | wc -l)" "$encontrados")")
  if [ "$salida" -ne 0 ] || [ "$encontrados" -ne 0 ]; then
    estado=1
    echo "$objetivo: hallazgos en $hallazgos (registro $build/fuzz-$objetivo.log)" >&2
  fi
done
printf '%s\n' "${resumen[@]}"
exit $estado
