#!/usr/bin/env bash
# Checks what the repository keeps true without building: every C++ source is formatted as
# .clang-format says, every include points down the layers (tools/layers.py), every file has
# its licence, the desktop entry, the AppStream metadata and the man page are valid, and
# Resources/ is exactly what the generators make from assets/.
# The packages come from `tools/deps.sh --generator`.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "check: clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check: every C++ source is formatted"

python3 tools/licence_check.py
python3 tools/layers.py

desktop-file-validate app/*.desktop
appstreamcli validate --no-net app/*.metainfo.xml
# man prints its warnings on stderr and still succeeds: any line there is a fault.
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l app/kidsvet.6 2>&1 >/dev/null)
if [[ -n "$man_warnings" ]]; then
    echo "$man_warnings" >&2
    exit 1
fi
echo "check: desktop entry, metadata and man page are valid"

bash tools/generate.sh --check
