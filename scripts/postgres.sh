# A private PostgreSQL server on a free loopback port, for the tests and the
# benchmarks. Sourced; defines inicia_postgres DATA_DIR [fsync on|off], which
# starts it (as the postgres user when run as root), creates the database
# kelvora_pruebas, exports KELVORA_PG_PORT, KELVORA_PG_USER,
# KELVORA_PG_PASSWORD and KELVORA_PG_DB, and stops the server when the
# calling script exits.

como_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

inicia_postgres() {
  local pgdir=$1 fsync=${2:-off}
  pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  rm -rf "$pgdir"
  mkdir -p "$pgdir"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$pgdir"
    # The server's user must reach the folder; otherwise use one of its own.
    if ! runuser -u postgres -- test -w "$pgdir"; then
      pgdir=$(mktemp -d /tmp/kelvora-pg.XXXXXX)
      chown postgres: "$pgdir"
    fi
  fi
  pgdatos=$pgdir/datos
  local clave
  clave=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
  printf '%s\n' "$clave" | como_pg tee "$pgdir/clave" >/dev/null
  como_pg chmod 600 "$pgdir/clave"
  como_pg "$pgbin/initdb" -D "$pgdatos" -U kelvora --pwfile="$pgdir/clave" \
    --auth=scram-sha-256 -E UTF8 --locale=C >/dev/null
  printf "listen_addresses = '127.0.0.1'\nunix_socket_directories = ''\nfsync = %s\n" "$fsync" \
    | como_pg tee -a "$pgdatos/postgresql.conf" >/dev/null

  trap 'como_pg "$pgbin/pg_ctl" -D "$pgdatos" -m fast stop >/dev/null 2>&1 || true' EXIT

  local puerto="" candidato
  for _ in $(seq 1 20); do
    candidato=$((20000 + RANDOM % 30000))
    (exec 3<>"/dev/tcp/127.0.0.1/$candidato") 2>/dev/null && continue
    if como_pg "$pgbin/pg_ctl" -D "$pgdatos" -l "$pgdir/servidor.log" -w -t 60 \
         -o "-p $candidato" start >/dev/null; then
      puerto=$candidato
      break
    fi
  done
  if [ -z "$puerto" ]; then
    echo "No se pudo iniciar PostgreSQL; registro en $pgdir/servidor.log" >&2
    exit 1
  fi
  PGPASSWORD=$clave psql -q -h 127.0.0.1 -p "$puerto" -U kelvora -d postgres \
    -c "CREATE DATABASE kelvora_pruebas"
  export KELVORA_PG_PORT=$puerto KELVORA_PG_USER=kelvora KELVORA_PG_PASSWORD=$clave \
         KELVORA_PG_DB=kelvora_pruebas
}
