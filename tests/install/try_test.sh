#!/usr/bin/env bash
# The README's first command on a machine that lacks what the build needs (it names the
# packages and the command that installs them), and on one that has it (it builds only the
# programs and what they ship, and installs them under the prefix).
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vkedit-try-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A copy of the source tree, without builds; the web player's packages are shared.
tree=$work/tree
mkdir "$tree"
tar -C "$source_dir" --exclude=./build --exclude='./build-*' --exclude=./.git --exclude=node_modules -cf - . |
    tar -C "$tree" -xf -
if [ -d "$source_dir/src/export/web/node_modules" ]; then
    ln -s "$source_dir/src/export/web/node_modules" "$tree/src/export/web/node_modules"
fi

# No cmake, compiler, pkg-config or apt-get on PATH: the packages are named, nothing built.
bare=$work/bare-bin
mkdir "$bare"
for tool in bash dirname basename id; do ln -s "$(command -v "$tool")" "$bare/$tool"; done
set +e
out=$(cd "$tree" && PATH=$bare bash scripts/try --prefix "$work/prefix" 2>&1 </dev/null)
code=$?
set -e
[ "$code" -ne 0 ] || { echo "scripts/try went on without what the build needs"; echo "$out"; exit 1; }
for word in cmake g++ pkg-config libvterm-dev "sudo apt-get install"; do
    grep -qF -- "$word" <<<"$out" || { echo "not named: $word"; echo "$out"; exit 1; }
done
[ ! -e "$tree/build" ] || { echo "something was built without the packages"; exit 1; }

# Everything there: the programs are built and installed, no test and no benchmark.
out=$(cd "$tree" && scripts/try --prefix "$work/prefix" 2>&1 </dev/null) ||
    { echo "scripts/try failed"; echo "$out"; exit 1; }
for f in vkedit vkplay vkrec vktut tour.tut vkedit.VK vkedit.HLP vkplay.VK; do
    [ -e "$tree/build/programs/bin/$f" ] || { echo "not built: $f"; exit 1; }
done
if ls "$tree/build/programs/bin" | grep -qE '^(test_|.*_bench$)'; then
    echo "scripts/try built tests or benchmarks:"; ls "$tree/build/programs/bin"; exit 1
fi
grep -qF "Installed vkedit, vkplay, vkrec and vktut in $work/prefix/bin" <<<"$out" ||
    { echo "the install was not announced"; echo "$out"; exit 1; }
grep -qF "open the sample with" <<<"$out" || { echo "no word on how to open the sample"; echo "$out"; exit 1; }
for prog in vkedit vkplay vkrec vktut; do
    "$work/prefix/bin/$prog" --version >/dev/null || { echo "installed $prog does not run"; exit 1; }
done
echo "scripts/try names what is missing, then builds and installs the programs"
