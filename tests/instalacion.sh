#!/usr/bin/env bash
# The installed program on its own, in one of two forms:
#   prefijo  the build installed into a temporary prefix, then moved to
#            another folder;
#   paquete  the Debian package made by CPack, its control fields checked and
#            its files unpacked into a temporary folder.
# The installed kelvora-cli runs there with no --app-dir and no
# KELVORA_APP_DIR, so its data files can only come from the installation's
# share/kelvora.
# Arguments: the form, cmake (prefijo) or cpack (paquete), the build folder,
# the source folder, the project version.
set -euo pipefail

forma=$1 herramienta=$2 build=$3 fuentes=$4 version=$5

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The lock of the running copy lives in the temporary folder when there is
# no runtime folder: no other run of the program on this machine holds it.
export TMPDIR=$tmp
unset KELVORA_APP_DIR TERVION_SYSTEM_DIR ODBCINI XDG_RUNTIME_DIR

falla() { echo "FALLO: $*" >&2; exit 1; }

case $forma in
  prefijo)
    "$herramienta" --install "$build" --prefix "$tmp/instalado" >/dev/null
    mv "$tmp/instalado" "$tmp/movido"
    prefijo=$tmp/movido
    ;;
  paquete)
    "$herramienta" --config "$build/CPackConfig.cmake" -B "$tmp/cpack" >"$tmp/cpack.log" 2>&1 \
      || falla "CPack: $(cat "$tmp/cpack.log")"
    deb=$(echo "$tmp"/cpack/kelvora_"$version"_*.deb)
    [ -f "$deb" ] || falla "CPack no hizo kelvora_${version}_*.deb"
    campo() { dpkg-deb -f "$deb" "$1"; }
    paquete="$(campo Package) $(campo Version)"
    [ "$paquete" = "kelvora $version" ] || falla "paquete $paquete"
    for dependencia in libqt6widgets6 libqt6core6 libodbc2 libodbcinst2 qt6-qpa-plugins; do
      campo Depends | grep -q "\b$dependencia\b" || falla "Depends sin $dependencia: $(campo Depends)"
    done
    [ "$(campo Recommends)" = "libsqliteodbc, odbc-postgresql, tdsodbc, xdg-utils" ] \
      || falla "Recommends: $(campo Recommends)"
    [[ "$(campo Maintainer)" =~ ^[^\<]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || falla "Maintainer sin dirección: $(campo Maintainer)"
    # lintian, installed when missing, with its informational and pedantic
    # tags: every tag it still reports is explained in the README, and no
    # hardening tag is among them.
    if ! command -v lintian >/dev/null; then
      sudo=""
      [ "$(id -u)" -ne 0 ] && sudo=sudo
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q lintian >"$tmp/apt.log" 2>&1 \
        || falla "no se pudo instalar lintian: $(tail -3 "$tmp/apt.log")"
    fi
    lintian -EI --pedantic --tag-display-limit 0 "$deb" >"$tmp/lintian.txt" 2>&1 || true
    grep -E '^[EWIPX]: kelvora[^:]*: hardening-' "$tmp/lintian.txt" && falla "lintian: binarios sin endurecer"
    for etiqueta in $(sed -n 's/^[EWIPX]: kelvora[^:]*: \([a-z0-9-]*\).*/\1/p' "$tmp/lintian.txt" | sort -u); do
      grep -q "\`$etiqueta\`" "$fuentes/README.md" || falla "lintian: $etiqueta no se explica en el README: $(grep -- "$etiqueta" "$tmp/lintian.txt")"
    done
    dpkg-deb -c "$deb" >"$tmp/contenido"
    awk '$2 != "root/root"' "$tmp/contenido" | grep . && falla "archivos que no son de root"
    grep -q ' \./usr/bin/kelvora-cli$' "$tmp/contenido" || falla "el paquete no instala en /usr"
    dpkg-deb -x "$deb" "$tmp/raiz"
    prefijo=$tmp/raiz/usr
    ;;
  *) falla "forma desconocida: $forma" ;;
esac
cli=$prefijo/bin/kelvora-cli

# The layout of the installation.
for archivo in bin/kelvora bin/kelvora-cli share/kelvora/schema/tervion.sql \
               share/applications/kelvora.desktop share/icons/hicolor/48x48/apps/kelvora.png \
               share/icons/hicolor/256x256/apps/kelvora.png share/man/man1/kelvora-cli.1.gz \
               share/man/man1/kelvora.1.gz share/doc/kelvora/README.md share/doc/kelvora/copyright \
               share/doc/kelvora/changelog.gz share/doc/kelvora/examples/Tervion.INI; do
  [ -f "$prefijo/$archivo" ] || falla "falta $archivo"
done
diff -r "$fuentes/Archivos" "$prefijo/share/kelvora/Archivos" || falla "Archivos instalados distintos"
diff -r "$fuentes/schema" "$prefijo/share/kelvora/schema" || falla "schema instalado distinto"
# The manual pages: the version, only ASCII (the accented letters as roff
# escapes), every key of the settings described, a paragraph per command.
for pagina in kelvora kelvora-cli; do
  zcat "$prefijo/share/man/man1/$pagina.1.gz" >"$tmp/$pagina.1"
  grep -q "^\.TH ${pagina^^} 1 .*Kelvora $version" "$tmp/$pagina.1" || falla "$pagina.1 no lleva la versión $version"
  LC_ALL=C grep -n '[^[:print:][:space:]]' "$tmp/$pagina.1" && falla "$pagina.1 tiene caracteres fuera de ASCII"
done
for clave in UserNameBD PasswordBD QueryTimeout LoginTimeout DBName AccessPassword AccessPasswordAlt CodCiudad; do
  grep -q "^\.B \[[A-Za-z]*\] $clave$" "$tmp/kelvora-cli.1" || falla "kelvora-cli.1 no describe $clave"
  grep -q "^;\?$clave=" "$prefijo/share/doc/kelvora/examples/Tervion.INI" || falla "el ejemplo no trae $clave"
done
[ "$(grep -B1 '^\.B run \\-\\-preview$' "$tmp/kelvora-cli.1" | head -1)" = ".TP" ] \
  || falla "el párrafo de run --preview no se separa del de check"
[ "$("$prefijo/bin/kelvora" --version)" = "kelvora $version" ] || falla "kelvora --version"
"$prefijo/bin/kelvora" --help | grep -q '^uso: kelvora' || falla "kelvora --help"

# Help and version on standard output with status 0; a usage error 64.
ayuda=$("$cli" --help 2>"$tmp/err") || falla "--help terminó con $?"
[ -s "$tmp/err" ] && falla "--help escribió en la salida de error"
grep -q '^uso: kelvora-cli tasks$' <<<"$ayuda" || falla "--help sin la sinopsis"
grep -qF "ahora: $prefijo/share/kelvora)" <<<"$ayuda" || falla "--help no muestra la carpeta instalada"
[ "$("$cli" --version)" = "kelvora-cli $version" ] || falla "--version: $("$cli" --version)"
[ "$("$cli" tasks | head -2 | cut -f1 | tr '\n' ' ')" = "1 2 " ] || falla "tasks no numera en orden"
estado=0; "$cli" --desconocida >/dev/null 2>&1 || estado=$?
[ "$estado" -eq 64 ] || falla "una orden desconocida terminó con $estado"

# The demo installation takes the installed data files.
export KELVORA_PASSWORD=CLAVE1
demo=$tmp/demo
"$cli" demo "$demo" >"$tmp/demo.txt" || falla "demo terminó con $?"
diff -r "$fuentes/Archivos" "$demo/Archivos" || falla "la demostración no copió los Archivos instalados"
for archivo in tervion.db odbc.ini; do
  [ "$(stat -c %a "$demo/$archivo")" = 600 ] || falla "$archivo de la demostración: modo $(stat -c %a "$demo/$archivo")"
done

# A run reads Archivos from the installation...
ejecuta() { ODBCINI=$demo/odbc.ini "$cli" run --system-dir "$demo" --user DEMO CupsSeccion; }
ejecuta >"$tmp/run.txt" 2>"$tmp/run.err" || falla "run terminó con $?: $(cat "$tmp/run.err")"
grep -q "Resumen: 1 tarea, 0 con errores" "$tmp/run.txt" || falla "run: $(cat "$tmp/run.txt")"
# ...and from nowhere else: without them the same task fails.
mv "$prefijo/share/kelvora/Archivos" "$tmp/apartados"
estado=0; ejecuta >"$tmp/run.txt" 2>&1 || estado=$?
[ "$estado" -ne 0 ] || falla "run sin los Archivos instalados terminó bien"
mv "$tmp/apartados" "$prefijo/share/kelvora/Archivos"

# The headless command the demo printed, as printed: every task.
orden=$(grep -F "$prefijo/bin/kelvora-cli run " "$tmp/demo.txt") || falla "demo no mostró la orden de run"
eval "$orden" >"$tmp/run.txt" 2>"$tmp/run.err" || falla "la orden mostrada terminó con $?: $(cat "$tmp/run.err")"
grep -q "^Resumen: [0-9]* tareas, 0 con errores$" "$tmp/run.txt" || falla "orden mostrada: $(cat "$tmp/run.txt")"

# The README's server path on the test PostgreSQL, when the test script
# started one: the family's tables owned by a role nobody logs in as, the
# administrator's login role a member of it; schema, setup with the
# administrator's credentials, two program users, each with settings of their
# own account, running one after the other on what the first one made.
if [ -n "${KELVORA_PG_PORT:-}" ]; then
  pg() { PGPASSWORD=$KELVORA_PG_PASSWORD PGOPTIONS="-c client_min_messages=warning" psql -qtAX -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KELVORA_PG_PORT" \
           -U "$KELVORA_PG_USER" -d "${2:-postgres}" -c "$1"; }
  base=kvi_tervion dueno=kvi_tervion administrador=kvi_admin
  pg "DROP DATABASE IF EXISTS $base"
  for rol in '"KVIADM"' '"KVIANA"' '"KVILUIS"' $administrador $dueno; do pg "DROP ROLE IF EXISTS $rol"; done
  pg "CREATE ROLE $dueno NOLOGIN"
  pg "CREATE ROLE $administrador LOGIN PASSWORD 'admin-clave-1'"
  pg "GRANT $dueno TO $administrador"
  pg "CREATE DATABASE $base OWNER $dueno"
  servidor=$tmp/servidor
  mkdir -p "$servidor"
  printf '[Tervion]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%s\nDatabase=%s\nProtocol=7.4-0\nUseDeclareFetch=0\n' \
    "$KELVORA_PG_PORT" "$base" >"$servidor/odbc.ini"
  # kelvora-cli in the account whose settings folder is $servidor/CUENTA.
  en() { local cuenta=$1; shift; ODBCINI=$servidor/odbc.ini XDG_CONFIG_HOME=$servidor/$cuenta "$@"; }
  # Runs as the server's administrator the role statements a command printed.
  roles() { grep -E '^  (CREATE ROLE|ALTER ROLE|GRANT) ' "$1" | while read -r sentencia; do pg "$sentencia"; done; }

  en admin env KELVORA_DB_PASSWORD=admin-clave-1 KELVORA_PASSWORD=adm1 \
    "$cli" schema Tervion --user $administrador --admin KVIADM --city 05001 >"$tmp/schema.txt" 2>"$tmp/schema.err" \
    || falla "schema en el servidor: $(cat "$tmp/schema.err")"
  grep -q "^  GRANT \"$dueno\" TO \"KVIADM\";$" "$tmp/schema.txt" || falla "schema no dio el rol de KVIADM: $(cat "$tmp/schema.txt")"
  roles "$tmp/schema.txt"
  en admin env KELVORA_DB_PASSWORD=admin-clave-1 "$cli" setup --dsn Tervion --city 05001 --db-user $administrador \
    >"$tmp/setup.txt" 2>&1 || falla "setup del administrador: $(cat "$tmp/setup.txt")"
  [ "$(stat -c %a "$servidor/admin/kelvora/Tervion.INI")" = 600 ] || falla "Tervion.INI con contraseña no es 0600"
  grep -q admin-clave-1 "$tmp/setup.txt" && falla "setup mostró la contraseña"
  for usuario in KVIANA:uno1 KVILUIS:dos2; do
    codigo=${usuario%%:*} clave=${usuario#*:}
    en admin env KELVORA_PASSWORD=$clave "$cli" user add $codigo --city 05001 >"$tmp/alta.txt" 2>&1 \
      || falla "user add $codigo: $(cat "$tmp/alta.txt")"
    roles "$tmp/alta.txt"
  done
  for usuario in KVIANA:uno1 KVILUIS:dos2; do
    codigo=${usuario%%:*} clave=${usuario#*:}
    en "$codigo" env KELVORA_DB_PASSWORD="${clave^^}" "$cli" setup --dsn Tervion --city 05001 --db-user $codigo \
      >"$tmp/setup.txt" 2>&1 || falla "setup de $codigo: $(cat "$tmp/setup.txt")"
    en "$codigo" env KELVORA_PASSWORD=$clave "$cli" run --user $codigo CupsSeccion >"$tmp/run.txt" 2>"$tmp/run.err" \
      || falla "run de $codigo terminó con $?: $(cat "$tmp/run.err")"
    grep -q "Resumen: 1 tarea, 0 con errores" "$tmp/run.txt" || falla "run de $codigo: $(cat "$tmp/run.txt")"
  done
  duenos=$(pg "SELECT string_agg(DISTINCT tableowner, ',') FROM pg_tables WHERE schemaname = 'public'" $base)
  [ "$duenos" = "$dueno" ] || falla "las tablas de la familia son de: $duenos"
  pg "DROP DATABASE $base"
  for rol in '"KVIADM"' '"KVIANA"' '"KVILUIS"' $administrador $dueno; do pg "DROP ROLE $rol"; done
  echo "Camino del servidor en PostgreSQL: bien"
else
  echo "Sin servidor PostgreSQL (KELVORA_PG_PORT): no se prueba el camino del servidor"
fi
echo "Instalación en $prefijo: bien"
