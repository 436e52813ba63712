#!/usr/bin/env bash
# The layer check itself, on a small tree of its own: a rule that reaches a widget by a relative
# include, by a path from src/ or by a bare name beside a widget must each be caught, and a tree
# whose includes run downward must pass.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/storage" "$tree/stock" "$tree/gui/widgets"
touch "$tree/storage/Values.h" "$tree/gui/widgets/DataGrid.h"
printf 'storage: storage\nstock: stock storage\ngui/widgets: gui/widgets storage\n' > "$tree/layers.txt"

expect() {
  local outcome="$1" include="$2"
  printf '#include "storage/Values.h"\n#include "%s"\n' "$include" > "$tree/stock/Rule.h"
  if bash "$check" "$tree" "$tree/layers.txt" > /dev/null; then result=pass; else result=fail; fi
  if [ "$result" != "$outcome" ]; then
    echo "FAIL: an include of \"$include\" in stock/ should $outcome the check"
    exit 1
  fi
}
expect fail "../gui/widgets/DataGrid.h"
expect fail "gui/widgets/DataGrid.h"
expect fail "./../gui/widgets/DataGrid.h"
expect pass "../storage/Values.h"
expect pass "Rule.h"
# Nor a header of Qt's widget modules by its module's path, which the rules' include paths reach.
printf '#include <QtWidgets/QWidget>\n' > "$tree/stock/Rule.cpp"
expect fail "storage/Values.h"
rm "$tree/stock/Rule.cpp"
# A widget's bare include of its neighbour is its own folder; it may include Qt's widgets.
printf '#include <QtWidgets/QWidget>\n' > "$tree/gui/widgets/Grid.h"
printf '#include "DataGrid.h"\n' > "$tree/gui/widgets/Grid.cpp"
expect pass "storage/Values.h"
echo "the layer check catches every include that runs upward"
