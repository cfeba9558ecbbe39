#!/usr/bin/env bash
# Cross-builds tarnwick.exe for 64-bit Windows and leaves it in dist/.
#
#   bash scripts/build-windows.sh [build folder, default build-win]
#
# Installs the Debian packages it needs (MinGW-w64, the Windows build of zlib),
# fetches the Debian sources of curl, simdjson and expat, builds them with
# GoogleTest into <build folder>/deps (kept and reused on the next run), then
# builds tarnwick.exe (static, Release) and the unit tests for Windows.
# No third-party sources come from anywhere but Debian's own archive.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-win}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
deps="$build/deps"
srcdir="$build/deps-src"
jobs="$(nproc)"
triplet=x86_64-w64-mingw32
cc="$triplet-gcc-posix"
toolchain="$root/cmake/mingw-w64.cmake"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

step() { echo "== $*"; }

# --- Debian packages -----------------------------------------------------------
pkgs=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
      cmake make pkg-config dpkg-dev googletest libcli11-dev)
bash "$root/scripts/install-packages.sh" "${pkgs[@]}"

# --- Debian sources --------------------------------------------------------------
# A deb-src twin of every deb entry in the deb822 source lists, added once.
add_deb_src() {
  local list=/etc/apt/sources.list.d/tarnwick-deb-src.sources
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ ||
     grep -qs '^deb-src ' /etc/apt/sources.list; then
    return 0
  fi
  local tmp
  tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Debian's own archives only: other repositories may publish no sources.
    sed 's/^Types: deb$/Types: deb-src/' "$f" |
      awk 'BEGIN{RS=""; ORS="\n\n"} /Types: deb-src/ && /URIs:[^\n]*debian\.org/' >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \([^#]*debian\.org.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$tmp"
  fi
  step "adding deb-src entries ($list)"
  $sudo install -m 0644 "$tmp" "$list"
  rm -f "$tmp"
  $sudo apt-get update -qq
}

fetch_sources() {
  if [ -d "$srcdir/curl" ] && [ -d "$srcdir/simdjson" ] && [ -d "$srcdir/expat" ]; then
    return 0
  fi
  add_deb_src
  step "fetching the Debian sources of curl, simdjson and expat"
  rm -rf "$srcdir"
  mkdir -p "$srcdir/fetch"
  # expat/bookworm: the security archive's expat source is not always there.
  (cd "$srcdir/fetch" &&
    apt-get source -qq -o APT::Sandbox::User=root curl simdjson expat/bookworm >/dev/null)
  for name in curl simdjson expat; do
    local d
    d="$(find "$srcdir/fetch" -maxdepth 1 -type d -name "$name-[0-9]*" | head -n 1)"
    [ -n "$d" ] || { echo "no source folder for $name" >&2; exit 1; }
    mv "$d" "$srcdir/$name"
  done
  rm -rf "$srcdir/fetch"
}

# --- Dependencies into $deps ------------------------------------------------------
mkdir -p "$deps/include" "$deps/lib/pkgconfig"

build_expat() {
  [ -f "$deps/.expat" ] && return 0
  step "expat"
  local s="$srcdir/expat/expat"
  # Debian's CVE patches test "#if XML_DTD == 1", which the CMake template leaves empty.
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$s/expat_config.h.cmake"
  cmake -S "$s" -B "$build/deps-build/expat" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DEXPAT_SHARED_LIBS=OFF \
    -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF >/dev/null
  cmake --build "$build/deps-build/expat" -j"$jobs" >/dev/null
  cmake --install "$build/deps-build/expat" >/dev/null
  local version
  version="$(dpkg-parsechangelog -l "$srcdir/expat/debian/changelog" -S Version)"
  cat >"$deps/lib/pkgconfig/expat.pc" <<EOF
prefix=$deps
Name: expat
Description: expat XML parser, static, for Windows
Version: ${version%%-*}
Libs: -L\${prefix}/lib -lexpat
Cflags: -I\${prefix}/include -DXML_STATIC
EOF
  touch "$deps/.expat"
}

build_simdjson() {
  [ -f "$deps/.simdjson" ] && return 0
  step "simdjson"
  local s="$srcdir/simdjson/singleheader" o="$build/deps-build/simdjson"
  mkdir -p "$o"
  "$triplet-g++-posix" -std=c++17 -O3 -DNDEBUG -DSIMDJSON_THREADS_ENABLED=1 \
    -c "$s/simdjson.cpp" -o "$o/simdjson.o"
  rm -f "$deps/lib/libsimdjson.a"
  "$triplet-ar" rcs "$deps/lib/libsimdjson.a" "$o/simdjson.o"
  cp "$s/simdjson.h" "$deps/include/"
  cat >"$deps/lib/pkgconfig/simdjson.pc" <<EOF
prefix=$deps
Name: simdjson
Description: simdjson, static, for Windows
Version: 3
Libs: -L\${prefix}/lib -lsimdjson
Cflags: -I\${prefix}/include -DSIMDJSON_THREADS_ENABLED=1
EOF
  touch "$deps/.simdjson"
}

# Only HTTP and HTTPS, TLS through Schannel (the Windows certificate store),
# SSPI, IPv6, zlib linked statically.
# curl loads secur32.dll (SSPI, Schannel) itself at run time.
curl_libs="-lcurl -lz -lws2_32 -lcrypt32 -lbcrypt -ladvapi32"
build_curl() {
  [ -f "$deps/.curl" ] && return 0
  step "curl"
  local s="$srcdir/curl"
  local off=""
  for p in DICT FILE FTP GOPHER IMAP LDAP LDAPS MQTT POP3 RTSP SMB SMTP TELNET TFTP; do
    off="$off -DCURL_DISABLE_$p"
  done
  rm -rf "$s/lib/$triplet" "$s/lib/libcurl.a"
  mkdir -p "$s/lib/$triplet"
  CPPFLAGS="$off" CFLAGS="-O2" \
    make -C "$s/lib" -f Makefile.mk -j"$jobs" CC="$cc" AR="$triplet-ar" \
    CFG=-schannel-sspi-ipv6-zlib ZLIB_PATH=/usr/$triplet libcurl.a >/dev/null
  cp "$s/lib/libcurl.a" "$deps/lib/"
  rm -rf "$deps/include/curl"
  cp -r "$s/include/curl" "$deps/include/"
  local version
  version="$(sed -n 's/^#define LIBCURL_VERSION "\(.*\)"$/\1/p' "$s/include/curl/curlver.h")"
  cat >"$deps/lib/pkgconfig/libcurl.pc" <<EOF
prefix=$deps
Name: libcurl
Description: libcurl with Schannel, static, for Windows
Version: $version
Libs: -L\${prefix}/lib $curl_libs
Cflags: -I\${prefix}/include -DCURL_STATICLIB
EOF
  touch "$deps/.curl"
}

build_gtest() {
  [ -f "$deps/.gtest" ] && return 0
  step "googletest"
  cmake -S /usr/src/googletest -B "$build/deps-build/googletest" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$build/deps-build/googletest" -j"$jobs" >/dev/null
  cmake --install "$build/deps-build/googletest" >/dev/null
  touch "$deps/.gtest"
}

# CLI11 is header-only: the native package's headers serve as they are.
copy_cli11() {
  [ -f "$deps/.cli11" ] && return 0
  rm -rf "$deps/include/CLI"
  cp -r /usr/include/CLI "$deps/include/"
  touch "$deps/.cli11"
}

start=$SECONDS
if [ ! -f "$deps/.expat" ] || [ ! -f "$deps/.simdjson" ] || [ ! -f "$deps/.curl" ]; then
  fetch_sources
fi
build_expat
build_simdjson
build_curl
build_gtest
copy_cli11
echo "dependencies ready in $((SECONDS - start)) s"

# --- tarnwick.exe ----------------------------------------------------------------
step "tarnwick.exe"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTARNWICK_WIN_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs"

exe="$build/tarnwick.exe"
# Only system DLLs that every Windows has; a MinGW runtime or zlib DLL here
# would make the .exe fail to start on a machine without them.
allowed="KERNEL32.dll msvcrt.dll WS2_32.dll ADVAPI32.dll CRYPT32.dll bcrypt.dll"
bad=""
imports="$("$triplet-objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p')"
for dll in $imports; do
  ok=""
  for a in $allowed; do
    [ "${dll,,}" = "${a,,}" ] && ok=1
  done
  [ -n "$ok" ] || bad="$bad $dll"
done
if [ -n "$bad" ]; then
  echo "tarnwick.exe imports DLLs outside the allow-list:$bad" >&2
  exit 1
fi
mkdir -p "$root/dist"
cp "$exe" "$root/dist/tarnwick.exe"
echo "dist/tarnwick.exe ($(du -k "$root/dist/tarnwick.exe" | cut -f1) KiB), imports: $(echo $imports)"
echo "done in $((SECONDS - start)) s"
