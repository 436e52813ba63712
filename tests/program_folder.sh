#!/usr/bin/env bash
# The build lays out the program folder: the executable, the sample data generator, Recoil/ and
# the four table files, each a self-contained SQLite database holding one table with the columns
# the program reads. The empty table files it makes them from are checked to be empty; the program
# folder's may hold data.
set -euo pipefail
folder="$1"
empty="$2"
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$folder/zarvo" ] || fail "no executable"
[ -x "$folder/zarvo_generate" ] || fail "no sample data generator"
[ -d "$folder/Recoil" ] || fail "no Recoil folder"
check() {
  local table="$2" expected="$3" file columns
  for file in "$folder/Data/$1" "$empty/$1"; do
    [ -f "$file" ] || fail "no $file"
    columns=$(sqlite3 "$file" "SELECT group_concat(name, ',') FROM pragma_table_info('$table')")
    [ "$columns" = "$expected" ] || fail "$file: columns '$columns', expected '$expected'"
    [ "$(sqlite3 "$file" "PRAGMA journal_mode")" = delete ] || fail "$file does not use a rollback journal"
  done
  [ "$(sqlite3 "$empty/$1" "SELECT COUNT(*) FROM $table")" = 0 ] || fail "$empty/$1 is not empty"
}
check ZarvoBase.DB ZarvoBase "ID,Name,Grup,Podgroup,Artikul,Firma,Strana,Kol,Price,Data"
check Invoice1.DB Invoice1 "Code,Chislo,Sender,Recipien,Summa"
check Invoice2.DB Invoice2 "ID,Sootv,Name,Grup,Podgroup,Artikul,Firma,Strana,Kol,Price"
check Temp.db Temp "ID,Name,Grup,Podgroup,Artikul,Firma,Strana,Kol,Price"
echo "program folder laid out"
