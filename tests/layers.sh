#!/usr/bin/env bash
# Every include of a folder of src/ names the folder itself or one of the folders its library
# links (the build writes them to layers.txt, one line "folder: folder below ..." a library).
# A header that only declares is not caught by the linker, so the includes are checked here.
set -euo pipefail
src="$1"
layers="$2"
failed=0
while IFS=: read -r folder reach; do
  for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
    [ -e "$file" ] || continue
    while IFS= read -r included; do
      below="${included%%/*}"
      case " $reach " in
        *" $below "*) ;;
        *) echo "FAIL: ${file#"$src"/} includes $included, above or beside $folder"; failed=1 ;;
      esac
    done < <(sed -n 's/^#include "\([a-z]*\/[^"]*\)".*/\1/p' "$file")
  done
done < "$layers"
[ "$failed" = 0 ] && echo "every include runs downward"
exit "$failed"
