#!/usr/bin/env bash
# Sets up, builds the program (Release; the tests and benchmarks are not built) and starts it in the
# folder this script was run from, which becomes its first working folder.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target zendral
cd "$here"
exec "$root/build/src/app/zendral" "$@"
