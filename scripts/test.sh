#!/usr/bin/env bash
# Builds Kelvora and runs every test, on a fresh Debian bookworm machine too:
# installs what is missing, builds, starts a private PostgreSQL on loopback,
# runs CTest, stops the server and returns CTest's status.
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
export KELVORA_BUILD_DIR=${KELVORA_BUILD_DIR:-$raiz/build}
build=$KELVORA_BUILD_DIR

"$raiz/scripts/construye.sh"

# ---- private PostgreSQL on a free loopback port
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
pgdir="$build/postgres"
como_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

rm -rf "$pgdir"
mkdir -p "$pgdir"
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$pgdir"
  # The server's user must reach the build tree; otherwise use a folder of its own.
  if ! runuser -u postgres -- test -w "$pgdir"; then
    pgdir=$(mktemp -d /tmp/kelvora-pg.XXXXXX)
    chown postgres: "$pgdir"
  fi
fi
clave=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
printf '%s\n' "$clave" | como_pg tee "$pgdir/clave" >/dev/null
como_pg chmod 600 "$pgdir/clave"
como_pg "$pgbin/initdb" -D "$pgdir/datos" -U kelvora --pwfile="$pgdir/clave" \
  --auth=scram-sha-256 -E UTF8 --locale=C >/dev/null
cat <<CONF | como_pg tee -a "$pgdir/datos/postgresql.conf" >/dev/null
listen_addresses = '127.0.0.1'
unix_socket_directories = ''
fsync = off
CONF

detiene() { como_pg "$pgbin/pg_ctl" -D "$pgdir/datos" -m fast stop >/dev/null 2>&1 || true; }
trap detiene EXIT

puerto=""
for _ in $(seq 1 20); do
  candidato=$((20000 + RANDOM % 30000))
  (exec 3<>"/dev/tcp/127.0.0.1/$candidato") 2>/dev/null && continue
  if como_pg "$pgbin/pg_ctl" -D "$pgdir/datos" -l "$pgdir/servidor.log" -w -t 60 \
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
       KELVORA_PG_DB=kelvora_pruebas QT_QPA_PLATFORM=offscreen
set +e
ctest --test-dir "$build" --output-on-failure
estado=$?
set -e
exit $estado
