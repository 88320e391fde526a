#!/usr/bin/env bash
# Fault injection: runs catalogue keys headless on SQLite and on PostgreSQL
# and breaks them on purpose. SIGKILL at random moments, then the database
# must open (integrity_check on SQLite) and a re-run must reach exactly the
# content of an undisturbed run (sorted dumps compared); PostgreSQL stopped,
# or the run's session terminated, mid-run: the run must not end in success,
# and the re-run must converge; a write lock held by another connection: the
# run must report it (SQLite) or wait for it (PostgreSQL) and still converge.
# Prints a table: tries, kills that landed mid-run, converged, diverged.
#
#   scripts/fallos.sh [--largo | --rapido] [--sin-construir] [--claves "K1 K2 ..."]
#
# Default: a few minutes, data files of shipped size from the generator, a
# private PostgreSQL. --largo: many more tries. --rapido: a few kills per
# engine on the sample files, on the PostgreSQL of KELVORA_PG_* when set
# (the slice that the test suite runs). Exit status 1 when anything diverged.
set -euo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
build=$KELVORA_BUILD_DIR

modo=normal
construir=1
claves="CupsSeccion CupsCapitulo CupsGrupo CupsSubGrupo CupsCategoria CUPS TipoCupsSoat"
while (($#)); do
  case $1 in
    --largo) modo=largo ;;
    --rapido) modo=rapido ;;
    --sin-construir) construir=0 ;;
    --claves) claves=$2; shift ;;
    *) echo "uso: scripts/fallos.sh [--largo | --rapido] [--sin-construir] [--claves \"K1 K2\"]" >&2; exit 64 ;;
  esac
  shift
done

#                 kills  stops  sessions  locks
case $modo in
  rapido) read -r matar parar sesiones bloqueos <<<"4 0 1 0" ;;
  normal) read -r matar parar sesiones bloqueos <<<"10 3 3 1" ;;
  largo)  read -r matar parar sesiones bloqueos <<<"50 10 10 3" ;;
esac

((construir)) && "$raiz/scripts/construye.sh" >/dev/null
cli="$build/src/kelvora-cli"

trabajo="$build/fallos-$modo"
rm -rf "$trabajo"
mkdir -p "$trabajo/tmp"
# A temporary folder of its own: its single-copy lock never meets another
# copy's, and psqlODBC's logs (if any) stay here.
export TMPDIR="$trabajo/tmp"
registro="$trabajo/registro.txt"
: >"$registro"

# Data files: the samples for the quick slice, shipped size otherwise.
if [ "$modo" = rapido ]; then
  datos="$raiz/Archivos"
else
  datos="$trabajo/datos"
  "$build/tools/kelvora-genera-datos" "$datos" >/dev/null
fi

export KELVORA_PASSWORD=CLAVE1
usuario=FALLOS

ms() { date +%s%3N; }
# A pause of a random length in milliseconds, up to $1.
pausa_al_azar() { local t=$((RANDOM * 32768 + RANDOM)); sleep "$(awk -v m="$((t % $1))" 'BEGIN{print m/1000}')"; }

# The psqlODBC driver registration with its communication log off (Debian
# registers it on, and psqlODBC takes the process-wide setting from there).
mkdir -p "$trabajo/odbcsys"
sed 's/^[Cc]omm[Ll]og *=.*/CommLog=0/' "${ODBCSYSINI:-/etc}/odbcinst.ini" >"$trabajo/odbcsys/odbcinst.ini"
export ODBCSYSINI="$trabajo/odbcsys"

declare -a tabla=()
divergencias=0
# Adds a row: engine, case, tries, landed mid-run (for a lock: runs that
# gave up and said so), converged, diverged.
fila() {
  tabla+=("$(printf '%-10s %-22s %8s %9s %10s %9s' "$@")")
  divergencias=$((divergencias + $6))
}

# --------------------------------------------------------------- SQLite

sqlite_prepara() {
  "$cli" demo "$trabajo/sqlite" --user "$usuario" >/dev/null
  cp "$datos"/* "$trabajo/sqlite/Archivos/"
  cp "$trabajo/sqlite/tervion.db" "$trabajo/sqlite-limpia.db"
}
# The run's command, so that a run in the background is the program's own
# process (the one that the faults hit) and not a subshell.
sqlite_orden() {
  orden=(env ODBCINI="$trabajo/sqlite/odbc.ini" "$cli" run --system-dir "$trabajo/sqlite"
         --app-dir "$trabajo/sqlite" --user "$usuario" $claves)
}
sqlite_reinicia() { cp "$trabajo/sqlite-limpia.db" "$trabajo/sqlite/tervion.db"; }
sqlite_vuelca() { sqlite3 "$trabajo/sqlite/tervion.db" .dump | LC_ALL=C sort; }
sqlite_sana() { [ "$(sqlite3 "$trabajo/sqlite/tervion.db" 'PRAGMA integrity_check')" = ok ]; }

# ----------------------------------------------------------- PostgreSQL

hay_postgres=1
servidor_propio=0
if [ "$modo" != rapido ]; then
  # shellcheck source=scripts/postgres.sh
  . "$raiz/scripts/postgres.sh"
  inicia_postgres "$trabajo/postgres"
  servidor_propio=1
elif [ -z "${KELVORA_PG_PORT:-}" ]; then
  hay_postgres=0
fi

pgsql() {
  PGPASSWORD=$KELVORA_PG_PASSWORD PGOPTIONS="-c client_min_messages=warning" psql -X -q -t -A -v ON_ERROR_STOP=1 \
    -h 127.0.0.1 -p "$KELVORA_PG_PORT" \
    -U "$KELVORA_PG_USER" "$@"
}
pg_odbc() {
  printf '[FallosPG]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%s\nDatabase=kelvora_fallos\nCommLog=0\n\n' \
    "$KELVORA_PG_PORT"
  printf '[FallosPGBase]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%s\nDatabase=kelvora_fallos_base\nCommLog=0\n' \
    "$KELVORA_PG_PORT"
}
postgres_prepara() {
  local pg="$trabajo/pg"
  mkdir -p "$pg"
  pg_odbc >"$pg/odbc.ini"
  printf '[ODBC]\nUserNameBD=%s;\nPasswordBD=%s;\nQueryTimeout=60;\nDBName=FallosPG;\n[Main]\nCodCiudad=05001;\n' \
    "$usuario" "$KELVORA_PASSWORD" >"$pg/Tervion.INI"
  mkdir -p "$pg/Archivos"
  cp "$datos"/* "$pg/Archivos/"
  # The login logs into the server as the user, with the password in capitals;
  # the role owns the database, so the loaders' schema changes are its own.
  pgsql -d postgres -c "DROP DATABASE IF EXISTS kelvora_fallos WITH (FORCE)" \
    -c "DROP DATABASE IF EXISTS kelvora_fallos_base WITH (FORCE)" \
    -c "DROP ROLE IF EXISTS \"$usuario\"" \
    -c "CREATE ROLE \"$usuario\" LOGIN PASSWORD '$KELVORA_PASSWORD'" \
    -c "CREATE DATABASE kelvora_fallos_base OWNER \"$usuario\""
  ODBCINI="$pg/odbc.ini" "$cli" schema FallosPGBase --user "$usuario" >/dev/null
  # The application user, with the password as the demo stores it.
  local clave
  clave=$(sqlite3 "$trabajo/sqlite-limpia.db" "SELECT Passw_Usuario FROM Usuario WHERE Cod_Usuario = '$usuario'")
  pgsql -d kelvora_fallos_base -c "INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Estado_Usuario, \
    Categoria_Usuario, Cod_Mun_Contratacion_Usuario, Passw_Usuario) VALUES ('$usuario', 'Fallos', 0, 1, '05001', \
    '${clave//\'/\'\'}')"
}
postgres_orden() {
  orden=(env ODBCINI="$trabajo/pg/odbc.ini" "$cli" run --system-dir "$trabajo/pg" --app-dir "$trabajo/pg"
         --user "$usuario" $claves)
}
postgres_reinicia() {
  pgsql -d postgres -c "DROP DATABASE IF EXISTS kelvora_fallos WITH (FORCE)" \
    -c "CREATE DATABASE kelvora_fallos TEMPLATE kelvora_fallos_base OWNER \"$usuario\""
}
postgres_vuelca() {
  PGPASSWORD=$KELVORA_PG_PASSWORD pg_dump --inserts --no-owner --no-privileges -h 127.0.0.1 -p "$KELVORA_PG_PORT" \
    -U "$KELVORA_PG_USER" -d kelvora_fallos | grep -v -e '^--' -e '^SET ' -e '^SELECT pg_catalog' -e '^\\restrict' -e '^\\unrestrict' \
    | LC_ALL=C sort
}
postgres_sana() { pgsql -d kelvora_fallos -c "SELECT 1" >/dev/null; }
postgres_arranca() {
  como_pg "$pgbin/pg_ctl" -D "$pgdatos" -l "$trabajo/postgres/servidor.log" -w -t 60 \
    -o "-p $KELVORA_PG_PORT" start >/dev/null
}

# ------------------------------------------------------------ the cases

# A clean run of the engine: its duration in ms (the window for faults)
# and its dump, the reference of every re-run.
referencia() {
  local motor=$1 inicio
  "${motor}_reinicia"
  inicio=$(ms)
  "${motor}_orden"
  if ! "${orden[@]}" >>"$registro" 2>&1; then
    echo "$motor: la ejecución limpia falló; registro en $registro" >&2
    exit 1
  fi
  ventana=$(($(ms) - inicio))
  "${motor}_vuelca" >"$trabajo/$motor-referencia.txt"
}

# Whether the database holds exactly what the clean run left.
como_referencia() {
  local motor=$1 nombre=$2
  "${motor}_vuelca" >"$trabajo/$motor-$nombre.txt"
  if ! cmp -s "$trabajo/$motor-referencia.txt" "$trabajo/$motor-$nombre.txt"; then
    echo "$motor $nombre: el contenido difiere de la ejecución limpia" >>"$registro"
    return 1
  fi
}

# A run that ended with 0 must have done all of its work; one that did not
# must have said why.
informa_bien() {
  local motor=$1 nombre=$2 salida=$3
  if [ "$salida" -eq 0 ]; then
    como_referencia "$motor" "$nombre-informada"
  elif ! [ -s "$trabajo/salida.txt" ]; then
    echo "$motor $nombre: terminó con $salida sin decir nada" >>"$registro"
    return 1
  fi
}

# Re-runs to completion and compares with the reference; 0 when it converged.
converge() {
  local motor=$1 nombre=$2
  "${motor}_orden"
  if ! "${orden[@]}" >>"$registro" 2>&1; then
    echo "$motor $nombre: la nueva ejecución no terminó bien" >>"$registro"
    return 1
  fi
  como_referencia "$motor" "$nombre"
}

# SIGKILL at a random moment of the run.
caso_matar() {
  local motor=$1 veces=$2 i pid a_mitad=0 bien=0 mal=0
  for ((i = 1; i <= veces; i++)); do
    "${motor}_reinicia"
    "${motor}_orden"
    "${orden[@]}" >>"$registro" 2>&1 &
    pid=$!
    pausa_al_azar $((ventana + 1))
    if kill -0 "$pid" 2>/dev/null; then
      kill -9 "$pid" 2>/dev/null && a_mitad=$((a_mitad + 1))
    fi
    wait "$pid" 2>/dev/null || true
    if "${motor}_sana" && converge "$motor" "matar-$i"; then bien=$((bien + 1)); else mal=$((mal + 1)); fi
  done
  fila "$motor" "SIGKILL" "$veces" "$a_mitad" "$bien" "$mal"
}

# A fault from outside while the run goes on: the server stopped, or the
# run's session terminated. The run must not end in success.
caso_falla() {
  local motor=$1 caso=$2 veces=$3 i pid salida a_mitad=0 bien=0 mal=0
  for ((i = 1; i <= veces; i++)); do
    "${motor}_reinicia"
    "${motor}_orden"
    "${orden[@]}" >"$trabajo/salida.txt" 2>&1 &
    pid=$!
    pausa_al_azar $((ventana + 1))
    local activa=0
    kill -0 "$pid" 2>/dev/null && activa=1
    case $caso in
      parada) como_pg "$pgbin/pg_ctl" -D "$pgdatos" -m immediate stop >/dev/null ;;
      sesion) pgsql -d postgres -c "SELECT pg_terminate_backend(pid) FROM pg_stat_activity \
                WHERE datname = 'kelvora_fallos' AND pid <> pg_backend_pid()" >/dev/null ;;
    esac
    salida=0
    wait "$pid" || salida=$?
    cat "$trabajo/salida.txt" >>"$registro"
    if [ "$caso" = parada ]; then postgres_arranca; fi
    ((activa)) && [ "$salida" -ne 0 ] && a_mitad=$((a_mitad + 1))
    if informa_bien "$motor" "$caso-$i" "$salida" && converge "$motor" "$caso-$i"; then
      bien=$((bien + 1))
    else
      mal=$((mal + 1))
    fi
  done
  fila "$motor" "$caso" "$veces" "$a_mitad" "$bien" "$mal"
}

# A write lock held by another connection for a few seconds from the start.
caso_bloqueo() {
  local motor=$1 veces=$2 i titular salida reporta=0 bien=0 mal=0
  for ((i = 1; i <= veces; i++)); do
    "${motor}_reinicia"
    if [ "$motor" = sqlite ]; then
      { echo "BEGIN EXCLUSIVE;"; sleep 8; echo "COMMIT;"; } | sqlite3 "$trabajo/sqlite/tervion.db" &
    else
      pgsql -d kelvora_fallos -c "BEGIN" -c "LOCK TABLE cups IN ACCESS EXCLUSIVE MODE" \
        -c "SELECT pg_sleep(4)" -c "COMMIT" >/dev/null &
    fi
    titular=$!
    sleep 1
    salida=0
    "${motor}_orden"
    "${orden[@]}" >"$trabajo/salida.txt" 2>&1 || salida=$?
    cat "$trabajo/salida.txt" >>"$registro"
    wait "$titular" || true
    # The run waits for the lock and finishes, or gives up after the
    # engine's busy time-out and says so.
    [ "$salida" -ne 0 ] && reporta=$((reporta + 1))
    if informa_bien "$motor" "bloqueo-$i" "$salida" && converge "$motor" "bloqueo-$i"; then
      bien=$((bien + 1))
    else
      mal=$((mal + 1))
    fi
  done
  fila "$motor" "bloqueo de escritura" "$veces" "$reporta" "$bien" "$mal"
}

sqlite_prepara
referencia sqlite
echo "SQLite: ejecución limpia de $ventana ms" >&2
caso_matar sqlite "$matar"
((bloqueos)) && caso_bloqueo sqlite "$bloqueos"

if ((hay_postgres)); then
  postgres_prepara
  referencia postgres
  echo "PostgreSQL: ejecución limpia de $ventana ms" >&2
  caso_matar postgres "$matar"
  ((sesiones)) && caso_falla postgres sesion "$sesiones"
  ((parar && servidor_propio)) && caso_falla postgres parada "$parar"
  ((bloqueos)) && caso_bloqueo postgres "$bloqueos"
  pgsql -d postgres -c "DROP DATABASE IF EXISTS kelvora_fallos WITH (FORCE)" \
    -c "DROP DATABASE IF EXISTS kelvora_fallos_base WITH (FORCE)" -c "DROP ROLE IF EXISTS \"$usuario\""
else
  echo "PostgreSQL: omitido (sin KELVORA_PG_PORT)" >&2
fi

printf '%-10s %-22s %8s %9s %10s %9s\n' motor caso intentos "a mitad" convergen divergen
printf '%s\n' "${tabla[@]}"
echo "(claves: $claves; detalle en $registro)"
((divergencias == 0))
