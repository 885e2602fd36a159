#!/usr/bin/env bash
# scripts/check-layers against a scratch tree: it passes on includes that keep the layer order and
# names every include that breaks it.
set -euo pipefail
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() {  # put <path> <line...>
  mkdir -p "$tree/$(dirname "$1")"
  local path=$1; shift
  printf '%s\n' "$@" > "$tree/$path"
}
for dir in platform/win32 platform/mfc platform/duilib platform/gui core net cloud shell soft pages app tests; do
  put "$dir/unit.h" '#pragma once'
done
put platform/mfc/ok.cpp '#include "win32/unit.h"' '#include "unit.h"'
put platform/gui/ok.cpp '#include <QWidget>' '#include "win32/unit.h"'
put core/ok.cpp '#include "mfc/unit.h"' '#include "platform/win32/unit.h"' '#include <vector>'
put shell/ok.cpp '#include "net/unit.h"' '#include "cloud/unit.h"' '#include "duilib/unit.h"'
put soft/ok.cpp '#include "shell/unit.h"'
put app/ok.cpp '#include "soft/unit.h"' '#include "pages/unit.h"' '#include "gui/unit.h"'
put tests/ok.cpp '#include "app/unit.h"' '#include <QTest>'
git -C "$tree" init -q

"$checker" --root "$tree" || { echo "FAIL: a tree that keeps the order was refused"; exit 1; }

put platform/win32/bad.cpp '#include "mfc/unit.h"'
put platform/duilib/bad.cpp '#include "gui/unit.h"'
put core/bad.cpp '#include "net/unit.h"'
put net/bad.cpp '#include "cloud/unit.h"'
put shell/bad.cpp '#include "gui/unit.h"'
put soft/bad.cpp '#include "pages/unit.h"'
put pages/bad.cpp '  #  include "app/unit.h"'
put soft/qt.cpp '#include <QString>'
put core/tests.cpp '#include "tests/unit.h"'
if output=$("$checker" --root "$tree" 2>&1); then
  echo "FAIL: includes against the order passed"; exit 1
fi
expected=(
  'platform/win32/bad.cpp:1: includes "mfc/unit.h": platform/win32 may not include platform/mfc'
  'platform/duilib/bad.cpp:1: includes "gui/unit.h": platform/duilib may not include platform/gui'
  'core/bad.cpp:1: includes "net/unit.h": core may not include net'
  'net/bad.cpp:1: includes "cloud/unit.h": net may not include cloud'
  'shell/bad.cpp:1: includes "gui/unit.h": shell may not include platform/gui'
  'soft/bad.cpp:1: includes "pages/unit.h": soft may not include pages'
  'pages/bad.cpp:1: includes "app/unit.h": pages may not include app'
  'soft/qt.cpp:1: includes Qt <QString>'
  'core/tests.cpp:1: includes "tests/unit.h": core may not include tests'
)
for line in "${expected[@]}"; do
  grep -qF "$line" <<< "$output" || { echo "FAIL: not reported: $line"; echo "$output"; exit 1; }
done
[ "$(grep -c ': includes ' <<< "$output")" = "${#expected[@]}" ] || { echo "FAIL: extra reports"; echo "$output"; exit 1; }
echo "ok"
