#!/usr/bin/env bash
# The Debian package, made by CPack from the build tree, unpacked into a temporary root and its
# program started there as an installed one: in a folder it cannot write, with HOME in a temporary
# folder. The first start lays out the user's program folder and opens its tables; a second start
# keeps what the user's work wrote there. lintian, appstreamcli and desktop-file-validate check the
# package where they are installed; a lintian error fails the test.
set -euo pipefail
build="$1"
fail() { echo "FAIL: $*"; exit 1; }
command -v dpkg-deb > /dev/null || { echo "SKIP: no dpkg-deb, not a Debian system"; exit 77; }

work="$(mktemp -d)"
running=""
cleanup() {
  [ -n "$running" ] && kill -KILL "$running" 2> /dev/null
  chmod -R u+w "$work" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

# The package, made as scripts/package makes it, but into a folder of the test's own.
(cd "$build" && cpack -G DEB -B "$work/out") > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
version="$("$build/program/zarvo" --version)"
version="${version#Zarvo }"
package="$work/out/zarvo_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || { ls "$work/out"; fail "no package $package"; }

# Its control fields: the dependencies dpkg-shlibdeps found, LibreOffice Calc recommended.
field() { dpkg-deb --field "$package" "$1"; }
[ "$(field Package)" = zarvo ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), the program says $version"
for name in Maintainer Section Priority Description; do
  [ -n "$(field "$name")" ] || fail "no $name field"
done
field Depends | grep -q 'libqt6core6 (>=' || fail "Depends without the libraries of the binaries: $(field Depends)"
field Depends | grep -q 'libqt6sql6-sqlite' || fail "Depends without the SQLite driver of Qt: $(field Depends)"
field Depends | grep -q 'libqt6sql6-psql' || fail "Depends without the PostgreSQL driver of Qt: $(field Depends)"
field Recommends | grep -q 'libreoffice-calc' || fail "Recommends without LibreOffice Calc: $(field Recommends)"

root="$work/root"
dpkg-deb -x "$package" "$root"
touch "$work/unpacked"
installed="$root/opt/zarvo"
tables=(ZarvoBase.DB Invoice1.DB Invoice2.DB Temp.db)
templates=(Отчёт.xls Накладная.xls Накладные.xls)
for file in zarvo zarvo_generate; do
  [ -x "$installed/$file" ] || fail "no /opt/zarvo/$file"
done
if [ -f "$build/program/libzarvo_calc.so" ]; then
  [ -f "$installed/libzarvo_calc.so" ] || fail "no LibreOffice Calc module"
fi
for file in "${tables[@]/#/Data/}" "${templates[@]}" zarvo-package; do
  [ -f "$installed/$file" ] || fail "no /opt/zarvo/$file"
done
[ "$(readlink "$root/usr/bin/zarvo")" = /opt/zarvo/zarvo ] || fail "/usr/bin/zarvo does not start /opt/zarvo/zarvo"
desktop=("$root"/usr/share/applications/*.desktop)
[ -f "${desktop[0]}" ] || fail "no desktop entry"
for line in 'Categories=Office;' 'Exec=zarvo' 'GenericName=Складской учёт'; do
  grep -qxF "$line" "${desktop[0]}" || fail "desktop entry without $line"
done
grep -q '^Comment=Учёт товара' "${desktop[0]}" || fail "desktop entry without its Russian comment"
icon="$(sed -n 's/^Icon=//p' "${desktop[0]}")"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon.svg"
[ -f "$root/usr/share/metainfo/$icon.metainfo.xml" ] || fail "no AppStream metadata"
[ -f "$root/usr/share/doc/zarvo/copyright" ] || fail "no copyright file"

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "${desktop[0]}" || fail "desktop-file-validate"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
fi
if command -v lintian > /dev/null; then
  # Its warnings are shown; an error fails the test.
  lintian --fail-on error "$package" 2>&1 | grep -v 'running with root privileges' || true
  lintian --fail-on error "$package" > /dev/null 2>&1 || fail "lintian reports errors"
  echo "lintian reports no errors"
else
  echo "lintian is not installed: the package is not linted"
fi

# The installed program runs where it cannot write: as root may write anywhere, it runs as nobody.
home="$work/home"
mkdir "$home"
chmod -R a-w "$root"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
folder="$home/.local/share/Zarvo"
start() {
  "${as_user[@]}" env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
    "$installed/zarvo" > "$work/run.log" 2>&1 &
  running=$!
}
stop() {
  kill -TERM "$running"
  wait "$running" 2> /dev/null || true
  running=""
}
# Waits until the running program holds every table of the user's program folder open.
wait_for_tables() {
  local waited=0 table
  while :; do
    kill -0 "$running" 2> /dev/null || { cat "$work/run.log"; fail "the program ended"; }
    local open
    open="$(ls -l /proc/"$running"/fd 2> /dev/null || true)"
    local missing=0
    for table in "${tables[@]}"; do
      grep -qF -- "-> $folder/Data/$table" <<< "$open" || missing=1
    done
    [ "$missing" -eq 0 ] && break
    waited=$((waited + 1))
    [ "$waited" -lt 600 ] || { echo "$open"; fail "the program did not open the tables of $folder"; }
    sleep 0.1
  done
  if grep -qF -- "-> $installed/Data" <<< "$open"; then
    fail "the program opened a table of the installed folder"
  fi
}

out="$("${as_user[@]}" "$installed/zarvo" --version)"
[ "$out" = "Zarvo $version" ] || fail "zarvo --version printed '$out'"

# The first start: the user's program folder laid out from the installed files.
start
wait_for_tables
stop
[ -d "$folder/Recoil" ] || fail "no Recoil folder"
for table in "${tables[@]}"; do
  [ -f "$folder/Data/$table" ] || fail "no $table"
  name="${table%.*}"
  [ "$(sqlite3 "$folder/Data/$table" "SELECT COUNT(*) FROM $name")" = 0 ] || fail "$table is not empty"
done
for template in "${templates[@]}"; do
  cmp -s "$installed/$template" "$folder/$template" || fail "$template is not the installed one"
done
[ ! -e "$folder/zarvo" ] && [ ! -e "$folder/libzarvo_calc.so" ] || fail "the program's own files were copied"
[ -z "$(find "$installed" -newer "$work/unpacked")" ] || fail "the installed folder changed: $(find "$installed" -newer "$work/unpacked")"

# The user's work: a stock record on a day past, the settings, a template of the user's own.
sqlite3 "$folder/Data/ZarvoBase.DB" \
  "INSERT INTO ZarvoBase (Name, Grup, Kol, Price, Data) VALUES ('Чай', 'Зелёный', 3, 10, '2004-01-26')"
touch -d '2 days ago' "$folder/Data/ZarvoBase.DB"
printf '[TForm1]\r\nCheckBox9_Checked=1\r\n' > "$folder/Config.ini"
printf 'the user template' > "$folder/Отчёт.xls"
[ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$home"
cp "$folder/Config.ini" "$work/Config.ini"

# The second start keeps it all, and works on it: the daily backup copies the record.
start
wait_for_tables
backup="$folder/Recoil/$(date -d '2 days ago' +%d.%m.%Y).DB"
for _ in $(seq 600); do
  [ -f "$backup" ] && break
  sleep 0.1
done
stop
[ -f "$backup" ] || { ls -la "$folder/Recoil"; cat "$work/run.log"; fail "the second start made no backup copy of the stock"; }
[ "$(sqlite3 "$folder/Data/ZarvoBase.DB" "SELECT Name || ' ' || Grup || ' ' || Kol FROM ZarvoBase")" = "Чай Зелёный 3.0" ] ||
  fail "the stock record written between the starts is gone"
[ "$(sqlite3 "$backup" "SELECT COUNT(*) FROM ZarvoBase")" = 1 ] || fail "the backup copy misses the stock record"
cmp -s "$work/Config.ini" "$folder/Config.ini" || fail "Config.ini was replaced"
[ "$(cat "$folder/Отчёт.xls")" = "the user template" ] || fail "the user's template was replaced"
[ -z "$(find "$installed" -newer "$work/unpacked")" ] || fail "the installed folder changed"

# A user's data folder that cannot be made is named, and the program ends.
printf 'a file' > "$work/not-a-folder"
if "${as_user[@]}" env -u XDG_DATA_HOME HOME="$work/not-a-folder" LC_ALL=C.UTF-8 "$installed/zarvo" --import "$work" \
  > "$work/refusal.log" 2>&1; then
  fail "the program ran without a program folder"
fi
grep -qF "Не удалось подготовить папку программы «$work/not-a-folder/.local/share/Zarvo»" "$work/refusal.log" ||
  { cat "$work/refusal.log"; fail "no message naming the folder that cannot be made"; }

# The installed sample data generator fills the program folder the installed program uses.
other="$work/other-home"
mkdir "$other"
[ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$other"
"${as_user[@]}" env -u XDG_DATA_HOME HOME="$other" LC_ALL=C.UTF-8 "$installed/zarvo_generate" > "$work/generate.log" 2>&1 ||
  { cat "$work/generate.log"; fail "zarvo_generate failed"; }
[ "$(sqlite3 "$other/.local/share/Zarvo/Data/ZarvoBase.DB" "SELECT COUNT(*) > 0 FROM ZarvoBase")" = 1 ] ||
  fail "zarvo_generate did not fill the user's program folder"
[ -z "$(find "$installed" -newer "$work/unpacked")" ] || fail "the installed folder changed"
echo "package built, unpacked and started as installed"
