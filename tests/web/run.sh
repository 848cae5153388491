#!/usr/bin/env bash
# Builds the web version (tools/web.sh --build) and plays it in Chromium (Playwright from npm,
# the browser from Debian): what CI runs after the native tests.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/web.sh --build
cd tests/web
npm ci --no-audit --no-fund
npm test
