#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tillory in the current folder
# (the price list, clients and invoices are kept in the working directory).
set -euo pipefail
here=$(pwd)
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" --run
(cd "$root" && bash scripts/build.sh --target tillory)
cd "$here"
exec "$root/${BUILD_DIR:-build}/tillory"
