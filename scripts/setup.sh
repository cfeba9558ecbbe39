#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again.
set -euo pipefail
pkgs=(build-essential cmake pkg-config git ca-certificates openssl
      libcurl4-openssl-dev libssl-dev libexpat1-dev libsimdjson-dev libcli11-dev
      libcpp-httplib-dev libgtest-dev googletest clang libclang-rt-14-dev clang-format
      chromium libcap2-bin strace)
bash "$(dirname "$0")/install-packages.sh" "${pkgs[@]}"
