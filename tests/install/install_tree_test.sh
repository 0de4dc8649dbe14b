#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere and checks
# that both programs run from there, find their help pages, write nothing under
# the prefix, and that the desktop files pass the desktop's own validators.
# Usage: install_tree_test.sh BUILD_DIR PICTURE
set -euo pipefail
build=$1
picture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/prefix"   # a relocated prefix must still work
p=$work/prefix
id=org.kelvra.Kelvra

for f in bin/kelvra bin/kelvra-cli share/kelvra/help/index.html \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man1/kelvra-cli.1; do
  [ -e "$p/$f" ] || fail "missing $f"
done
for s in 16 22 24 32 48 64 128 256; do
  [ -e "$p/share/icons/hicolor/${s}x${s}/apps/$id.png" ] || fail "missing ${s}x${s} icon"
done
[ -x "$p/bin/kelvra" ] && [ -x "$p/bin/kelvra-cli" ] || fail "programs not executable"

desktop-file-validate "$p/share/applications/$id.desktop" || fail "desktop entry refused"
appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo refused"
grep -q '^Exec=kelvra %F$' "$p/share/applications/$id.desktop" || fail "Exec line"

# The user's folders are elsewhere; the prefix must come out of the runs unchanged.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
       XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/run
unset KELVRA_HOME KELVRA_RESOURCES
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
before=$(cd "$p" && find . -printf '%p %s %T@\n' | sort)

"$p/bin/kelvra-cli" --help | grep -q '^usage: kelvra-cli' || fail "kelvra-cli --help"
info=$("$p/bin/kelvra-cli" info "$picture") || fail "kelvra-cli info"
echo "$info" | grep -q 'JPEG' || fail "info printed: $info"
paths=$("$p/bin/kelvra-cli" paths) || fail "help pages not found: $paths"
echo "$paths" | grep -qx "help      $p/share/kelvra/help" || fail "help read from elsewhere: $paths"
echo "$paths" | grep -q "^settings  $XDG_CONFIG_HOME/kelvra/" || fail "settings not in the user's folder: $paths"

# The manual page is the --help text.
"$p/bin/kelvra-cli" --help | sed -n 's/^  \([a-z]*\) .*/\1/p' | while read -r cmd; do
  grep -q "^  $cmd " "$p/share/man/man1/kelvra-cli.1" || fail "manual page lacks $cmd"
done
if command -v man >/dev/null; then
  MANWIDTH=100 man -l "$p/share/man/man1/kelvra-cli.1" 2>/dev/null | grep -q 'kelvra-cli COMMAND' || fail "man -l"
fi

# The window program starts (offscreen) and is still running when stopped.
set +e
QT_QPA_PLATFORM=offscreen timeout 5 "$p/bin/kelvra" "$picture" >/dev/null 2>&1
rc=$?
set -e
[ $rc -eq 124 ] || fail "kelvra ended with status $rc instead of running"

after=$(cd "$p" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the programs wrote under the prefix: $(diff <(echo "$before") <(echo "$after"))"
echo "install tree ok: $p"
