#!/usr/bin/env bash
# Builds the INI reader fuzz target with clang and runs it for a fixed, reproducible budget on
# the committed seed corpus. New inputs go to a scratch corpus, so the committed one stays as is.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KM_FUZZ_BUILD_DIR:-$root/build-fuzz}"
runs="${KM_FUZZ_RUNS:-20000}"

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKM_BUILD_FUZZ=ON -DKM_BUILD_TESTS=ON -DKM_BUILD_BENCH=OFF
cmake --build "$build" --target ini_reader_fuzz

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$build/tests/fuzz/ini_reader_fuzz" -runs="$runs" -seed=1 -max_len=4096 \
    -artifact_prefix="$build/" "$scratch" "$root/tests/fuzz/corpus"
