#!/usr/bin/env bash
# Builds the Debian package from debian/ in a copy of this tree under build/package/, checks
# it with lintian (no errors), then unpacks it into a scratch root and checks what a user gets:
# the program, its data with the font linked to fonts-quicksand's file, the desktop entry, the
# metadata, the icon, the man page and the licences, and the installed program playing a round
# headless. The packages come from `tools/deps.sh --package`.
#
#   tools/package.sh             build, then check
#   tools/package.sh --check DEB check a package built before
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
work="$repo/build/package"
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [[ "${1:-}" == "--check" && -f "${2:-}" ]]; then
    deb=$(realpath "$2")
else
    rm -rf "$work"
    src="$work/src/kidsvet-$version"
    mkdir -p "$src"
    # The tree as committed plus what is changed in it, without build trees or git data.
    git ls-files -z --cached --others --exclude-standard |
        tar --null --no-recursion -T - -cf - | tar -C "$src" -xf -

    echo "package: dpkg-buildpackage (log in $work/build.log)"
    start=$SECONDS
    if ! (cd "$src" && dpkg-buildpackage -b -us -uc -j"$(nproc)") >"$work/build.log" 2>&1; then
        tail -40 "$work/build.log"
        echo "package: the build failed" >&2
        exit 1
    fi
    deb=$(ls "$work"/src/kidsvet_"$version"_*.deb)
    echo "package: $(basename "$deb") in $((SECONDS - start)) s"
fi

lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$work/lintian.log"

root=$(mktemp -d "${TMPDIR:-/tmp}/kidsvet-root-XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
faults=0
expect() {
    if ! test "$@"; then
        echo "package: missing: test $*" >&2
        faults=$((faults + 1))
    fi
}
expect -x "$root/usr/games/kidsvet"
expect -d "$root/usr/share/games/kidsvet/res-normal"
expect -f "$root/usr/share/games/kidsvet/res-normal/icon/kidsvet.png"
expect -f "$root/usr/share/applications/org.kidsvet.KidsVet.desktop"
expect -f "$root/usr/share/metainfo/org.kidsvet.KidsVet.metainfo.xml"
expect -f "$root/usr/share/icons/hicolor/scalable/apps/org.kidsvet.KidsVet.svg"
expect -f "$root/usr/share/man/man6/kidsvet.6.gz"
expect -f "$root/usr/share/doc/kidsvet/copyright"
font="$root/usr/share/games/kidsvet/res-normal/config/studio_fonts/GROBOLD.ttf"
expect -L "$font"
quicksand=usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf
if [[ "$(realpath -m --relative-to="$root" "$(dirname "$font")/$(readlink "$font")")" != "$quicksand" ]]; then
    echo "package: the font is not fonts-quicksand's: $(readlink "$font")" >&2
    faults=$((faults + 1))
fi
# The dependency installed into the scratch root: this machine's fonts-quicksand.
mkdir -p "$root/$(dirname "$quicksand")"
ln -s "/$quicksand" "$root/$quicksand"
for licence in MIT CC-BY-4.0 OFL-1.1 GPL-2+; do
    grep -q "^License: $licence\$" "$root/usr/share/doc/kidsvet/copyright" ||
        { echo "package: copyright lacks $licence" >&2; faults=$((faults + 1)); }
done
dpkg-deb -f "$deb" Depends | grep -q fonts-quicksand || { echo "package: no fonts-quicksand" >&2; faults=$((faults + 1)); }
dpkg-deb -f "$deb" Recommends | grep -q xdg-utils || { echo "package: no xdg-utils" >&2; faults=$((faults + 1)); }

# The installed program, found its data by itself, plays to the pet selection.
printf 'tap home_btn_play\nwait 1\n' >"$root/play.script"
if ! "$root/usr/games/kidsvet" --script "$root/play.script" --trace "$root/trace.jsonl" \
    --config-dir "$root/config" --pictures-dir "$root/pictures" --lang en >"$root/out" 2>&1; then
    cat "$root/out" >&2
    faults=$((faults + 1))
fi
if grep -q "cannot load font" "$root/out"; then
    cat "$root/out" >&2
    faults=$((faults + 1))
fi
grep -q '"screen":"SelectLayer"' "$root/trace.jsonl" 2>/dev/null ||
    { echo "package: the installed game did not reach the pet selection" >&2; faults=$((faults + 1)); }
if ((faults)); then
    echo "package: $faults faults" >&2
    exit 1
fi
echo "package: contents and a headless round of the installed program are right"
