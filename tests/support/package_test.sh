#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked with dpkg-deb (no install
# needed), its files where the programs expect them, no path into the build
# tree, and the unpacked guardrailctl runs on the system's Qt.
#   package_test.sh BUILD_DIR VERSION [HARDENED]
# HARDENED (ON/OFF): the build used Debian's hardening flags, so lintian's
# information about hardening must be silent too.
set -euo pipefail
build=$1 version=$2 hardened=${3:-OFF}

fail() { echo "FAIL: $*" >&2; exit 1; }

shopt -s nullglob
debs=("$build"/guardrail_"$version"_*.deb)
[ ${#debs[@]} = 1 ] || fail "expected one guardrail_${version}_*.deb in $build, found ${#debs[@]}"
deb=${debs[0]}

# Control fields.
[ "$(dpkg-deb -f "$deb" Package)" = guardrail ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"
depends=$(dpkg-deb -f "$deb" Depends)
# A whole package name in the comma list, with or without a version.
has_dep() {
  local d
  IFS=, read -ra d <<<"$depends"
  for d in "${d[@]}"; do
    d=${d# }
    [ "${d%% *}" = "$1" ] && return 0
  done
  return 1
}
# Loaded at run time without being linked: the SQL drivers and the fonts.
for p in libqt6sql6-sqlite libqt6sql6-psql fonts-noto-cjk qt6-translations-l10n; do
  has_dep "$p" || fail "Depends lacks $p: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
root_lintian=$root/lintian
dpkg-deb -x "$deb" "$root/pkg"
pkg=$root/pkg

# Debian's own checks: any error or warning fails (overrides would need a
# reason in docs/decisions-package.md; there are none).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/packages.sh)"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$root_lintian" 2>&1 \
  || fail "lintian: $(cat "$root_lintian")"
# Hardening shows only as information; a hardened build must have none of it.
if [ "$hardened" = ON ]; then
  lintian -I --tag-display-limit 0 "$deb" >"$root_lintian" 2>&1 || true
  if grep -E 'hardening-no-|binary-has-unneeded-section' "$root_lintian"; then
    fail "the hardened package lacks hardening"
  fi
fi

# Only the programs, their images, the menu entry and the icon, the manual
# pages, the completion and the package's own documents.
while read -r f; do
  case "$f" in
  ./usr/lib/guardrail/* | ./usr/bin/guardrail | ./usr/bin/guardrailctl \
  | ./usr/share/applications/guardrail.desktop | ./usr/share/icons/hicolor/scalable/apps/guardrail.svg \
  | ./usr/share/man/man1/guardrail.1.gz | ./usr/share/man/man1/guardrailctl.1.gz \
  | ./usr/share/bash-completion/completions/guardrailctl \
  | ./usr/share/doc/guardrail/copyright | ./usr/share/doc/guardrail/changelog.gz) ;;
  *) fail "unexpected file in the package: $f" ;;
  esac
done < <(cd "$pkg" && find . ! -type d)

for prog in guardrail guardrailctl; do
  [ -x "$pkg/usr/lib/guardrail/$prog" ] || fail "usr/lib/guardrail/$prog missing"
  [ -L "$pkg/usr/bin/$prog" ] || fail "usr/bin/$prog is not a symlink"
  target=$(readlink "$pkg/usr/bin/$prog")
  [ "$target" = "../lib/guardrail/$prog" ] || fail "usr/bin/$prog points to $target"
  # Built binaries carry no search path into the build tree.
  if readelf -d "$pkg/usr/lib/guardrail/$prog" | grep -E 'RPATH|RUNPATH'; then
    fail "$prog keeps a run path"
  fi
  if ldd "$pkg/usr/lib/guardrail/$prog" | grep -E "not found|$build"; then
    fail "$prog does not resolve all its libraries from the system"
  fi
  # Every library it links belongs to a package in Depends.
  for lib in $(readelf -d "$pkg/usr/lib/guardrail/$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$pkg/usr/lib/guardrail/$prog" | awk -v n="$lib" '$1 == n { print $3 }')
    [ -n "$path" ] || continue # the dynamic loader itself
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null) || fail "no package owns $path"
    owner=${owner%%:*}
    has_dep "$owner" || fail "$prog links $lib of $owner, which Depends lacks: $depends"
  done
done

# The images the build puts beside the binaries, byte for byte.
n=0
for img in "$build"/bin/images/*; do
  cmp -s "$img" "$pkg/usr/lib/guardrail/images/$(basename "$img")" || fail "images/$(basename "$img") missing or differs"
  n=$((n + 1))
done
[ $n -gt 0 ] || fail "no images in $build/bin/images"

desktop=$pkg/usr/share/applications/guardrail.desktop
for line in '[Desktop Entry]' 'Type=Application' 'Name=Guardrail' 'Name[zh_CN]=智能护栏系统' \
            'Exec=guardrail' 'Icon=guardrail' 'Categories=Office;'; do
  grep -qxF "$line" "$desktop" || fail "desktop file lacks '$line'"
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
/usr/bin/python3 - "$pkg/usr/share/icons/hicolor/scalable/apps/guardrail.svg" <<'PY' || fail "icon is not an SVG"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
PY

# Run the unpacked tool through its /usr/bin symlink, with a home of its own.
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_DATA_HOME=$root/home/.local/share \
       XDG_CACHE_HOME=$root/home/.cache XDG_RUNTIME_DIR=$root/run QT_QPA_PLATFORM=offscreen
unset LD_LIBRARY_PATH QT_PLUGIN_PATH
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
ctl=$pkg/usr/bin/guardrailctl

"$ctl" --version >"$root/version" 2>"$root/version.err" || fail "guardrailctl --version exited $?: $(cat "$root/version.err")"
first=$(head -n 1 "$root/version")
[ -n "$first" ] || fail "guardrailctl --version printed an empty first line"
case "$first" in *"$version"*) ;; *) fail "guardrailctl --version says '$first', the package is $version" ;; esac

# The worked case: 2400 x 1100, margins 100, at most 1200 between columns.
echo '{"Guardraillen":2400,"GuardrailHeight":1100,"LeftValue":100,"Rightvalue":100,"TopValue":100,"lowerValue":100,"ColumnMaxSpace":1200,"TwoSpace":110,"StandPipeSpace":110,"FixedValue":110,"HandrailWidth":50,"ColumnWidth":50,"CrosspieceWidth":20,"standpipeWidth":20,"handrailname":"H1","ColumnName":"C1","CrosspieceName":"X1","standpipeName":"S1","glassName":"G8"}' \
  | "$ctl" layout >"$root/layout" 2>"$root/layout.err" || fail "guardrailctl layout exited $?: $(cat "$root/layout.err")"
/usr/bin/python3 - "$root/layout" <<'PY' || fail "layout output: $(cat "$root/layout")"
import json, sys
lines = [l for l in open(sys.argv[1], encoding="utf-8").read().splitlines() if l]
assert len(lines) == 1, lines
o = json.loads(lines[0])
assert "error" not in o, o
assert o["bayCount"] == 2, o["bayCount"]
assert o["columnSpacing"] == 1025, o["columnSpacing"]
assert o["standpipesPerBay"] == 8, o["standpipesPerBay"]
assert o["standpipeGap"] == 96.1, o["standpipeGap"]
assert o["caption"] == "尺寸:2400x1100    档数:2    立柱间距:1025   竖杆数量:8    竖杆间距:96.1", o["caption"]
PY
# The window program starts offscreen: it gets as far as creating its
# SQLite database in the user's data folder and is still running then.
"$pkg/usr/bin/guardrail" >"$root/gui.log" 2>&1 &
gui=$!
db=$XDG_DATA_HOME/Talvik/guardrail/GuardrailProject.sqlite
for _ in $(seq 1 300); do
  kill -0 $gui 2>/dev/null || { wait $gui && rc=0 || rc=$?; fail "guardrail ended at start ($rc): $(tail -n 3 "$root/gui.log")"; }
  [ -e "$db" ] && break
  sleep 0.1
done
[ -e "$db" ] || { kill $gui; fail "guardrail made no database within 30 s"; }
kill $gui
wait $gui 2>/dev/null || true

# Through the /usr/bin symlink the program folder is still usr/lib/guardrail:
# a Config.ini there decides where the database goes.
printf '[Database]\nDriver=SQLITE\nDatabase=%s\n' "$root/beside.sqlite" >"$pkg/usr/lib/guardrail/Config.ini"
"$ctl" init >"$root/init" 2>"$root/init.err" || fail "guardrailctl init exited $?: $(cat "$root/init.err")"
[ -s "$root/beside.sqlite" ] || fail "Config.ini beside the binary was not read: $(cat "$root/init")"
# /etc/guardrail is where a shared installation keeps it; the log says that
# the program folder was used instead.
log=$HOME/.local/state/Talvik/guardrail/guardrail.log
grep -qF "configuration: $pkg/usr/lib/guardrail/Config.ini (none in /etc/guardrail" "$log" \
  || fail "the log does not say which Config.ini was read: $(cat "$log" 2>&1)"

# The manual pages name every command --help lists, and render without warnings.
for page in guardrail guardrailctl; do
  zcat "$pkg/usr/share/man/man1/$page.1.gz" >"$root/$page.1"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
"$ctl" --help | sed -n '/^Commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z -]*[a-z]\)  .*/\1/p' | grep -v '^help' >"$root/commands"
[ -s "$root/commands" ] || fail "no commands in guardrailctl --help"
while read -r command; do
  grep -qF ".SS \"$command\"" "$root/guardrailctl.1" || fail "the manual page lacks the command $command"
done <"$root/commands"
bash -n "$pkg/usr/share/bash-completion/completions/guardrailctl" || fail "the completion is no bash script"

echo "package $(basename "$deb") unpacks and runs"
