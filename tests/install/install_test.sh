#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed program through its link on
# the PATH: it must find its configuration and help file beside its real path.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vkedit-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in vkedit vktut vkedit.VK vkedit.HLP; do
    [ -e "$prefix/lib/vkedit/$f" ] || { echo "not installed: lib/vkedit/$f"; exit 1; }
done
[ -L "$prefix/bin/vkedit" ] || { echo "no link bin/vkedit"; exit 1; }

work="$prefix/work"
mkdir "$work"
printf 'text 1,1 "Installed"\nkey a\n' > "$work/t.vkt"
PATH="$prefix/bin:$PATH" vktut build "$work/t.vkt" -o "$work/t.tut"
# No to the password, then the help screen (read from the installed help file) and out
# through the exit menu, saving.
printf 'key n\nhold CA\nsnap\nhold\nkey Alt-X\nkey 2\nkey y\n' > "$work/steps"
out=$(cd "$work" && PATH="$prefix/bin:$PATH" VKEDIT_SCRIPT="$work/steps" vkedit "$work/t")
grep -q "Press the key of a command" <<<"$out" || { echo "the installed help screen was not shown"; echo "$out"; exit 1; }
[ -e "$work/t.bak" ] || { echo "the run did not finish"; exit 1; }
echo "installed program runs"
