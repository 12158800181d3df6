#!/usr/bin/env bash
# Each part of src/ may include only the parts below it (docs/architecture.md).
# Prints every include that crosses a boundary and fails when there is one.
set -euo pipefail
src=$1
declare -A allowed=(
  [prompt]="prompt"
  [cli]="cli"
  [core]="core prompt"
  [data]="data prompt"
  [store]="store"
  [sheets]="sheets core data prompt"
  [cutting]="cutting"
  [work]="work core data store sheets cutting prompt"
  [ui]="ui work core data store sheets cutting prompt cli"
  [ctl]="ctl work core data store sheets cutting prompt cli"
  [app]="app ui work core data store sheets cutting prompt cli"
)
bad=0
for part in "${!allowed[@]}"; do
  [ -d "$src/$part" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#include[[:space:]]+"([^/"]+)\/.*/\1/' <<<"$text")
    [ -d "$src/$target" ] || continue
    if ! grep -qw -- "$target" <<<"${allowed[$part]}"; then
      echo "${file#"$src"/}:$line: $part/ may not include $target/"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#include[[:space:]]+"[^/"]+/' "$src/$part" --include='*.h' --include='*.cpp' || true)
  # Only ui/ and app/ draw windows.
  if [ "$part" != ui ] && [ "$part" != app ]; then
    if grep -rlE '#include[[:space:]]+<Q(Widget|Dialog|MessageBox|MainWindow|Application)>|<QtWidgets' "$src/$part" 2>/dev/null; then
      echo "$part/ includes widgets"
      bad=1
    fi
  fi
done
exit $bad
