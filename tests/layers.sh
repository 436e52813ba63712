#!/usr/bin/env bash
# Every include of a folder of src/ names a file of the folder itself or of one of the folders its
# library links (the build writes them to layers.txt, one line "folder: folder below ..." a
# library). An include is read as the compiler finds it: beside the including file first (a bare
# name, or a path with "../"), then from src/. A header that only declares is not caught by the
# linker, so the includes are checked here.
set -euo pipefail
src="$(cd "$1" && pwd)"
layers="$2"
failed=0
while IFS=: read -r folder reach; do
  for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
    [ -e "$file" ] || continue
    while IFS= read -r included; do
      here="$(dirname "$file")/$included"
      if [ -e "$here" ]; then
        found="$(realpath -m "$here")"
      elif [ -e "$src/$included" ]; then
        found="$(realpath -m "$src/$included")"
      else
        continue # a header from outside src/, such as the LibreOffice SDK's
      fi
      case "$found" in
        "$src"/*) ;;
        *) echo "FAIL: ${file#"$src"/} includes $included, outside src/"; failed=1; continue ;;
      esac
      relative="${found#"$src"/}"
      below="$(dirname "$relative")"
      case " $reach " in
        *" $below "*) ;;
        *) echo "FAIL: ${file#"$src"/} includes $included, above or beside $folder"; failed=1 ;;
      esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done
  # The rules see no widget: outside gui/, no header of Qt's widget, painting or printing modules,
  # not even by its module's path.
  case "$folder" in
    gui/*) ;;
    *)
      for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
        [ -e "$file" ] || continue
        while IFS= read -r included; do
          echo "FAIL: ${file#"$src"/} includes <$included>, a widget header outside gui/"
          failed=1
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\(Qt\(Widgets\|Gui\|PrintSupport\)\/[^>]*\)>.*/\1/p' "$file")
      done
      ;;
  esac
done < "$layers"
[ "$failed" = 0 ] && echo "every include runs downward"
exit "$failed"
