#!/usr/bin/env bash
# Builds the fuzz targets with libFuzzer: fuzz/build.sh [output folder] (default fuzz/out).
#
# The targets and the libraries they link are the project's CMake build
# (fuzz/CMakeLists.txt), configured in <output>/build for clang with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage on every
# library. clang 14 cannot use libstdc++ 12's <expected> (it needs a newer
# concepts level), so fuzz/compat goes in front of the include path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/fuzz/out}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

cxx="${CXX_FUZZ:-clang++}"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$out/build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Fuzz \
  "-DCMAKE_CXX_FLAGS_FUZZ=-g -O1 -fno-omit-frame-pointer $sanitizers -fsanitize=fuzzer-no-link -I$root/fuzz/compat" \
  "-DCMAKE_EXE_LINKER_FLAGS_FUZZ=$sanitizers" \
  -DTARNWICK_TESTS=OFF -DTARNWICK_FUZZ=ON "-DTARNWICK_FUZZ_OUTPUT=$out" >/dev/null
cmake --build "$out/build" -j"$(nproc)" --target text_scanner xml_walk estate_reader estate_pieces \
  readable_condition checkpoint_reader
echo "fuzz targets in $out"
