#!/bin/sh
# Sets everything up (see setup.sh), builds, and runs every test headless.
#
#   scripts/test.sh              the normal build
#   scripts/test.sh --sanitize   the AddressSanitizer + UBSan build
set -eu

cd "$(dirname "$0")/.."
scripts/setup.sh "$@"

build_dir=build
if [ "${1:-}" = "--sanitize" ]; then
    build_dir=build-sanitize
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
