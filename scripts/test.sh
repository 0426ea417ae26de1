#!/usr/bin/env bash
# Sets up, builds and runs every test. The tests run under a virtual X server, since the windows, the
# 3-D surfaces and the OpenGL views need one.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)"
xvfb-run -a ctest --test-dir build --output-on-failure --parallel "$(nproc)"
# The window suites once more on a desktop with a window manager, as users have one.
scripts/desktop.sh ctest --test-dir build --output-on-failure --label-regex window

# The model tests under AddressSanitizer and UndefinedBehaviorSanitizer, and every fuzz corpus replayed
# once under them (a build of its own in build-asan, only of what these need).
scripts/check.sh ci
