#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed program through its link on
# the PATH: it must find its configuration and help file beside its real path.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vkedit-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in vkedit vkplay vktut vkedit.VK vkedit.HLP vkplay.VK tour.tut; do
    [ -e "$prefix/lib/vkedit/$f" ] || { echo "not installed: lib/vkedit/$f"; exit 1; }
done
for prog in vkedit vkplay; do
    [ -L "$prefix/bin/$prog" ] || { echo "no link bin/$prog"; exit 1; }
done
cmp -s "$prefix/lib/vkedit/vkedit.VK" "$prefix/lib/vkedit/vkplay.VK" || { echo "vkplay.VK is not vkedit.VK"; exit 1; }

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

# The installed player plays the installed sample, a bare name meaning a tutorial beside
# it, and writes nothing there.
before=$(ls -l "$prefix/lib/vkedit"; md5sum "$prefix/lib/vkedit/tour.tut")
printf 'snap\nhold CA\nhold\nkey 4\n' > "$work/play-steps"
out=$(cd "$work" && PATH="$prefix/bin:$PATH" VKEDIT_SCRIPT="$work/play-steps" vkplay tour)
grep -q "Watch NOTE at work." <<<"$out" || { echo "the installed player did not play the sample"; echo "$out"; exit 1; }
after=$(ls -l "$prefix/lib/vkedit"; md5sum "$prefix/lib/vkedit/tour.tut")
[ "$before" = "$after" ] || { echo "the player changed its folder"; exit 1; }
# The installed vktut finds the page's parts beside it (where npm built the web player).
if [ -e "$build/bin/web/asciinema-player.min.js" ]; then
    PATH="$prefix/bin:$PATH" vktut export --format html -o "$work/tour.html" "$prefix/lib/vkedit/tour.tut"
    grep -q "AsciinemaPlayer" "$work/tour.html" || { echo "the installed vktut made no page"; exit 1; }
fi
echo "installed programs run"
