#!/usr/bin/env bash
# Builds the fuzz targets with libFuzzer: fuzz/build.sh [output folder] (default fuzz/out).
#
# clang 14 cannot use libstdc++ 12's <expected> (it needs a newer concepts level), so
# the build puts fuzz/compat in front of the include path: -std=c++2b -Ifuzz/compat.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/fuzz/out}"
mkdir -p "$out/obj"
out="$(cd "$out" && pwd)"

cxx="${CXX_FUZZ:-clang++}"
flags=(-std=c++2b -g -O1 -fno-omit-frame-pointer -Wall -Wextra
       -fsanitize=address,undefined -fno-sanitize-recover=all
       -I"$root/fuzz/compat" -I"$root/src" -I"$root/tests")
read -r -a pkg_cflags <<<"$(pkg-config --cflags expat simdjson)"
read -r -a pkg_libs <<<"$(pkg-config --libs expat simdjson)"

# Compiles one source into the object folder unless its object is newer than
# every file it was built from; prints the object's path.
compile() {
  local src="$1" obj dep
  obj="$out/obj/$(echo "${src#"$root"/}" | tr '/' '_').o"
  dep="${obj%.o}.d"
  if [ -f "$obj" ] && [ -f "$dep" ]; then
    local stale=0
    for f in $(sed -e 's/\\$//' -e 's/^[^:]*://' "$dep"); do
      if [ "$f" -nt "$obj" ]; then stale=1; break; fi
    done
    if [ "$stale" -eq 0 ]; then echo "$obj"; return; fi
  fi
  "$cxx" "${flags[@]}" "${pkg_cflags[@]}" -fsanitize=fuzzer-no-link -MMD -MF "$dep" -c "$src" -o "$obj" >&2
  echo "$obj"
}

# The sources of some folders, without the Windows sides of the platform parts.
linux_srcs() {
  local f
  for f in "$@"; do
    case "$f" in *_win.cpp) ;; *) echo "$f" ;; esac
  done
}
# The condition language and the keyed tokens: the redaction folder without the
# pass over the document (which needs the document's sources).
mapfile -t condition_srcs < <(linux_srcs "$root"/src/condition/*.cpp "$root"/src/redact/*.cpp |
  grep -v '/redact\.cpp$')
mapfile -t base_srcs < <(linux_srcs "$root"/src/base/*.cpp "$root"/src/json/*.cpp)
estate_srcs=("${base_srcs[@]}" "$root/src/estate/fields.cpp"
             "$root/src/estate/document_json.cpp" "$root/src/redact/redact.cpp" "${condition_srcs[@]}")

link() {
  local name="$1"; shift
  local objs=()
  for src in "$@"; do objs+=("$(compile "$src")"); done
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "${objs[@]}" "${pkg_libs[@]}" -lcrypto -o "$out/$name"
}

link text_scanner "$root/fuzz/text_scanner.cpp" "${condition_srcs[@]}"
link xml_walk "$root/fuzz/xml_walk.cpp" "${condition_srcs[@]}"
link estate_reader "$root/fuzz/estate_reader.cpp" "${estate_srcs[@]}"
link html_condition "$root/fuzz/html_condition.cpp" "$root/src/analyze/html_escape.cpp" "${condition_srcs[@]}" "${base_srcs[@]}"
echo "fuzz targets in $out"
