#!/usr/bin/env bash
# Fault injection: runs the catalogue's families of keys headless on SQLite
# and on PostgreSQL and breaks them on purpose. SIGKILL at random moments, then the database
# must open (integrity_check on SQLite) and a re-run must reach exactly the
# content of an undisturbed run (sorted dumps compared); a full disk (the
# SQLite file on a small tmpfs, the PostgreSQL database in a tablespace on
# one): the run must not end in success unless it wrote everything, and a
# re-run with room must converge; PostgreSQL stopped,
# or the run's session terminated, mid-run: the run must not end in success,
# and the re-run must converge; a write lock held by another connection: the
# run must report it (SQLite) or wait for it (PostgreSQL) and still converge.
# Prints a table per family: tries, kills that landed mid-run, converged,
# diverged. The migrations run on a database seeded with the demonstration
# rows (old institution codes and records that carry them).
#
#   scripts/fallos.sh [--largo | --rapido] [--sin-construir] [--motor sqlite|postgres]
#                     [--claves ["FAMILIA|CLAVE ..."]]
#
# Default: every family, a few tries each, data files of shipped size from
# the generator, a private PostgreSQL. --largo: every family, many more
# tries. --rapido: a few kills per engine of the CUPS family on the sample
# files, on the PostgreSQL of KELVORA_PG_* when set (the slice that the test
# suite runs). --claves alone lists the families and their keys; with a list,
# runs those families, and any other keys given as one more family. Exit
# status 1 when anything diverged. --motor: one engine only.
set -euo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
build=$KELVORA_BUILD_DIR

# The families: the loaders of one kind and the migrations, each run as one
# command line of keys. The diagnoses need the structure update's columns
# first. The security lists (Procesos, Categoria, PerfilAcceso) only insert,
# so that any second run stops at its first line by design: they are no
# family here.
declare -A familias=(
  [cups]="CupsSeccion CupsCapitulo CupsGrupo CupsSubGrupo CupsCategoria CUPS TipoCupsSoat"
  [migraciones]="Modificaciones ActualizaARS Institucion Rips_Consulta Rips_Procedimiento Rips_Urgencia
                 Rips_Hospitalizacion Rips_Medicamento Rips_Otros_Servicios Rips_Remision TipoPoblacion NivelesSisben"
  [instituciones]="Instituciones Prestador"
  [servicios]="Servicios PortafolioServiciosIPS PortafolioServiciosContrato ServiciosCUPS ServiciosSOAT"
  [listas]="TipoRecurso TipoDocumento TipoEas Administradoras_Salud TipoGrupoDxRips TipoDxRips"
  [diagnosticos]="Modificaciones ActualizaDiagnosticoCIE10 Actualiza21Grupos Actualiza298Causas"
)
todas="cups migraciones instituciones servicios listas diagnosticos"
# Families whose loader writes a new row otherwise than an existing one (the
# institutions' nature code: the file's value for a new row, 0 or 1 for an
# existing one). A run after a kill meets the rows of the killed run as
# existing, so their reference is the fixed point, a clean run run twice,
# and each re-run runs twice too; nothing lost, duplicated or half-replaced
# still shows as a difference there.
declare -A dos_vueltas=([migraciones]=1 [instituciones]=1)
uso() {
  echo "uso: scripts/fallos.sh [--largo | --rapido] [--sin-construir] [--motor sqlite|postgres]" \
       "[--claves [\"FAMILIA|CLAVE ...\"]]" >&2
  exit 64
}

modo=normal
construir=1
elegidas=
motores="sqlite postgres"
while (($#)); do
  case $1 in
    --motor) [[ ${2:-} == sqlite || ${2:-} == postgres ]] || uso; motores=$2; shift ;;
    --largo) modo=largo ;;
    --rapido) modo=rapido ;;
    --sin-construir) construir=0 ;;
    --claves)
      if (($# < 2)) || [[ $2 == --* ]]; then
        for f in $todas; do printf '%-14s %s\n' "$f" "$(echo ${familias[$f]})"; done
        exit 0
      fi
      elegidas=$2; shift ;;
    *) uso ;;
  esac
  shift
done

# The families to run: those named, and the other keys named as one more.
sueltas=
if [ -n "$elegidas" ]; then
  nombradas=
  for palabra in $elegidas; do
    if [ -n "${familias[$palabra]:-}" ]; then nombradas+=" $palabra"; else sueltas+=" $palabra"; fi
  done
  [ -n "$sueltas" ] && familias[claves]=$sueltas && nombradas+=" claves"
  elegidas=$nombradas
elif [ "$modo" = rapido ]; then
  elegidas=cups
else
  elegidas=$todas
fi

#                 kills  stops  sessions  locks  full disks  (per family and engine)
case $modo in
  rapido) read -r matar parar sesiones bloqueos llenos <<<"4 0 1 0 0" ;;
  normal) read -r matar parar sesiones bloqueos llenos <<<"3 1 1 1 3" ;;
  largo)  read -r matar parar sesiones bloqueos llenos <<<"20 4 4 2 10" ;;
esac

((construir)) && "$raiz/scripts/construye.sh" >/dev/null
cli="$build/src/kelvora-cli"

trabajo="$build/fallos-$modo"
# The full disk of an earlier run left early may still be mounted.
if mountpoint -q "$trabajo/lleno" 2>/dev/null; then umount "$trabajo/lleno"; fi
rm -rf "$trabajo"
mkdir -p "$trabajo/tmp"
# A temporary folder of its own: its single-copy lock never meets another
# copy's, and psqlODBC's logs (if any) stay here.
export TMPDIR="$trabajo/tmp"
unset XDG_RUNTIME_DIR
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
# Adds a row of the family under way: engine, case, tries, landed mid-run
# (for a lock: runs that gave up and said so), converged, diverged.
fila() {
  tabla+=("$(printf '%-10s %-14s %-22s %8s %9s %10s %9s' "$1" "$familia" "${@:2}")")
  echo "${tabla[-1]}" >&2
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
odbc_sqlite="$trabajo/sqlite/odbc.ini"
sqlite_orden() {
  orden=(env ODBCINI="$odbc_sqlite" "$cli" run --system-dir "$trabajo/sqlite"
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
# With Protocol=7.4-0 and the TCP keepalives that the program advises.
pg_odbc() {
  local fuente base
  for fuente in FallosPG:kelvora_fallos FallosPGBase:kelvora_fallos_base; do
    base=${fuente#*:}
    printf '[%s]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%s\nDatabase=%s\nCommLog=0\nProtocol=7.4-0\n' \
      "${fuente%%:*}" "$KELVORA_PG_PORT" "$base"
    printf 'pqopt=keepalives_idle=30 keepalives_interval=10 keepalives_count=3 tcp_user_timeout=60000\n\n'
  done
}
postgres_prepara() {
  local pg="$trabajo/pg"
  mkdir -p "$pg"
  pg_odbc >"$pg/odbc.ini"
  printf '[ODBC]\nUserNameBD=%s;\nPasswordBD=%s;\nQueryTimeout=60;\nDBName=FallosPG;\n[Main]\nCodCiudad=05001;\n' \
    "$usuario" "$KELVORA_PASSWORD" >"$pg/Tervion.INI"
  mkdir -p "$pg/Archivos"
  cp "$raiz/Archivos"/* "$pg/Archivos/"
  cp "$datos"/* "$pg/Archivos/"
  # The login logs into the server as the user, with the password in capitals;
  # the role owns the database, so the loaders' schema changes are its own.
  pgsql -d postgres -c "DROP DATABASE IF EXISTS kelvora_fallos WITH (FORCE)" \
    -c "DROP DATABASE IF EXISTS kelvora_fallos_base WITH (FORCE)" \
    -c "DROP ROLE IF EXISTS \"$usuario\"" \
    -c "CREATE ROLE \"$usuario\" LOGIN PASSWORD '$KELVORA_PASSWORD'" \
    -c "CREATE DATABASE kelvora_fallos_base OWNER \"$usuario\""
  ODBCINI="$pg/odbc.ini" "$cli" schema FallosPGBase --user "$usuario" --demo >/dev/null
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

# A clean run of the engine: its duration in ms (the window for faults),
# its dump (what a run that ends as it did must leave) and the reference of
# every re-run (the same dump, or the fixed point). A family whose clean run
# ends with an error that its data files hold on purpose is still a
# reference: every re-run must end the same way.
referencia() {
  local motor=$1 inicio
  "${motor}_reinicia"
  inicio=$(ms)
  "${motor}_orden"
  salida_limpia=0
  "${orden[@]}" >>"$registro" 2>&1 || salida_limpia=$?
  if ((salida_limpia > 1)); then
    echo "$motor $familia: la ejecución limpia falló ($salida_limpia); registro en $registro" >&2
    exit 1
  fi
  ventana=$(($(ms) - inicio))
  "${motor}_vuelca" >"$trabajo/$motor-$familia-una.txt"
  if [ -n "${dos_vueltas[$familia]:-}" ]; then
    "${orden[@]}" >>"$registro" 2>&1 || true
    "${motor}_vuelca" >"$trabajo/$motor-$familia-referencia.txt"
  else
    cp "$trabajo/$motor-$familia-una.txt" "$trabajo/$motor-$familia-referencia.txt"
  fi
  echo "$motor $familia: ejecución limpia de $ventana ms" >&2
}

# Whether the database holds exactly what the clean run left (the reference
# of re-runs, or with a third argument the dump of the one clean run).
como_referencia() {
  local motor=$1 nombre=$2 cual=${3:-referencia}
  "${motor}_vuelca" >"$trabajo/$motor-$familia-$nombre.txt"
  if ! cmp -s "$trabajo/$motor-$familia-$cual.txt" "$trabajo/$motor-$familia-$nombre.txt"; then
    echo "$motor $familia $nombre: el contenido difiere de la ejecución limpia" >>"$registro"
    return 1
  fi
}

# A run that ended as the clean one did must have done all of its work; one
# that did not must have said why.
informa_bien() {
  local motor=$1 nombre=$2 salida=$3
  if [ "$salida" -eq "$salida_limpia" ]; then
    como_referencia "$motor" "$nombre-informada" una
  elif ! [ -s "$trabajo/salida.txt" ]; then
    echo "$motor $nombre: terminó con $salida sin decir nada" >>"$registro"
    return 1
  fi
}

# Re-runs to completion and compares with the reference; 0 when it converged.
converge() {
  local motor=$1 nombre=$2
  "${motor}_orden"
  local salida=0
  [ -n "${dos_vueltas[$familia]:-}" ] && { "${orden[@]}" >>"$registro" 2>&1 || true; }
  "${orden[@]}" >>"$registro" 2>&1 || salida=$?
  if [ "$salida" -ne "$salida_limpia" ]; then
    echo "$motor $familia $nombre: la nueva ejecución terminó con $salida, la limpia con $salida_limpia" >>"$registro"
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
    [ "$salida" -ne "$salida_limpia" ] && reporta=$((reporta + 1))
    if informa_bien "$motor" "bloqueo-$i" "$salida" && converge "$motor" "bloqueo-$i"; then
      bien=$((bien + 1))
    else
      mal=$((mal + 1))
    fi
  done
  fila "$motor" "bloqueo de escritura" "$veces" "$reporta" "$bien" "$mal"
}

# A full disk: a tmpfs of a random size between what the database holds
# before the run and what it holds after a clean one (as root; elsewhere
# the case is left out and says so). SQLite keeps the file and its journal
# there; PostgreSQL the database, in a tablespace (its WAL stays on the
# server's own disk). The run must end as the clean one did, with the same
# rows, or with an error that it told; then, with room again, a re-run must
# converge. "a mitad" counts the runs that met the full disk.
hay_tmpfs=0
montaje="$trabajo/lleno"
if [ "$modo" != rapido ] && [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$montaje"
  if mount -t tmpfs -o size=1m tmpfs "$montaje" 2>/dev/null; then
    umount "$montaje"
    hay_tmpfs=1
  fi
fi
# Mounts the tmpfs with room for the database's bytes, a margin and a
# random share of what the clean run added.
monta_lleno() {
  local base=$1 margen=$2 crece=$3
  local bytes=$((base + margen + (RANDOM * 32768 + RANDOM) % (crece > 1 ? crece : 1)))
  mount -t tmpfs -o "size=$(((bytes + 4095) / 4096 * 4))k,mode=0755" tmpfs "$montaje"
}
caso_lleno() {
  local motor=$1 veces=$2 i salida a_mitad=0 bien=0 mal=0
  if ((!hay_tmpfs)); then
    echo "$motor $familia: disco lleno omitido (hace falta ser root y poder montar un tmpfs)" >&2
    return
  fi
  for ((i = 1; i <= veces; i++)); do
    "${motor}_reinicia"
    "${motor}_llena"
    "${motor}_orden"
    salida=0
    "${orden[@]}" >"$trabajo/salida.txt" 2>&1 || salida=$?
    cat "$trabajo/salida.txt" >>"$registro"
    "${motor}_vacia"
    [ "$salida" -ne "$salida_limpia" ] && a_mitad=$((a_mitad + 1))
    if "${motor}_sana" && informa_bien "$motor" "lleno-$i" "$salida" && converge "$motor" "lleno-$i"; then
      bien=$((bien + 1))
    else
      mal=$((mal + 1))
    fi
  done
  [ "$motor" = postgres ] && postgres_suelta
  fila "$motor" "disco lleno" "$veces" "$a_mitad" "$bien" "$mal"
}
# SQLite: the clean database copied onto the tmpfs, opened through a data
# source of its own; afterwards the file (and a journal left behind, which
# the next opening rolls back) goes back to the usual place.
sqlite_llena() {
  local base
  base=$(stat -c %s "$trabajo/sqlite-limpia.db")
  monta_lleno "$base" 32768 "$crece_sqlite"
  cp "$trabajo/sqlite-limpia.db" "$montaje/tervion.db"
  sed "s#^Database *=.*#Database = $montaje/tervion.db#" "$trabajo/sqlite/odbc.ini" >"$trabajo/odbc-lleno.ini"
  odbc_sqlite="$trabajo/odbc-lleno.ini"
}
sqlite_vacia() {
  rm -f "$trabajo/sqlite/tervion.db-journal"
  cp "$montaje/tervion.db" "$trabajo/sqlite/tervion.db"
  [ -e "$montaje/tervion.db-journal" ] && cp "$montaje/tervion.db-journal" "$trabajo/sqlite/tervion.db-journal"
  umount "$montaje"
  odbc_sqlite="$trabajo/sqlite/odbc.ini"
}
# PostgreSQL: the database made in a tablespace on the tmpfs. The server
# cannot write out what it holds for a full tablespace (its checkpoints fail
# until there is room), so the database stays there and the tmpfs grows to
# give it room again.
postgres_llena() {
  postgres_suelta
  # The new database must fit before the run starts.
  monta_lleno "$base_pg" 524288 "$crece_pg"
  chown postgres: "$montaje"
  pgsql -d postgres -c "CREATE TABLESPACE kelvora_lleno LOCATION '$montaje'" \
    -c "CREATE DATABASE kelvora_fallos TEMPLATE kelvora_fallos_base OWNER \"$usuario\" TABLESPACE kelvora_lleno"
}
postgres_vacia() { mount -o remount,size=2g "$montaje"; }
# The database and the tablespace of the last full disk gone, and the tmpfs.
postgres_suelta() {
  pgsql -d postgres -c "DROP DATABASE IF EXISTS kelvora_fallos WITH (FORCE)" -c "DROP TABLESPACE IF EXISTS kelvora_lleno"
  if mountpoint -q "$montaje"; then umount "$montaje"; fi
}
pg_tamano() { pgsql -d postgres -c "SELECT pg_database_size('$1')"; }

sqlite_prepara
[[ $motores == *sqlite* ]] && for familia in $elegidas; do
  claves=${familias[$familia]}
  referencia sqlite
  crece_sqlite=$(($(stat -c %s "$trabajo/sqlite/tervion.db") - $(stat -c %s "$trabajo/sqlite-limpia.db")))
  ((llenos)) && caso_lleno sqlite "$llenos"
  caso_matar sqlite "$matar"
  ((bloqueos)) && caso_bloqueo sqlite "$bloqueos"
done

if ((hay_postgres)) && [[ $motores == *postgres* ]]; then
  postgres_prepara
  for familia in $elegidas; do
    claves=${familias[$familia]}
    referencia postgres
    base_pg=$(pg_tamano kelvora_fallos_base)
    crece_pg=$(($(pg_tamano kelvora_fallos) - base_pg))
    ((llenos && servidor_propio)) && caso_lleno postgres "$llenos"
    caso_matar postgres "$matar"
    ((sesiones)) && caso_falla postgres sesion "$sesiones"
    ((parar && servidor_propio)) && caso_falla postgres parada "$parar"
    ((bloqueos)) && caso_bloqueo postgres "$bloqueos"
  done
  pgsql -d postgres -c "DROP DATABASE IF EXISTS kelvora_fallos WITH (FORCE)" \
    -c "DROP DATABASE IF EXISTS kelvora_fallos_base WITH (FORCE)" -c "DROP ROLE IF EXISTS \"$usuario\""
else
  echo "PostgreSQL: omitido (sin KELVORA_PG_PORT)" >&2
fi

printf '%-10s %-14s %-22s %8s %9s %10s %9s\n' motor familia caso intentos "a mitad" convergen divergen
printf '%s\n' "${tabla[@]}"
echo "(familias: $elegidas; detalle en $registro)"
((divergencias == 0))
