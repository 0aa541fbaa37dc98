#!/usr/bin/env bash
# Installs the build tools and libraries Kestra needs (Debian packages):
# nlohmann-json3-dev reads the results file for the figures, libexpat1-dev
# checks them in the tests, chromium runs the browser test of the HTML report,
# python3 with python3-jsonschema checks the results files against their schema,
# time and valgrind give the peak memory and instruction counts of
# bench/run_whole.sh.
set -euo pipefail
pkgs=(cmake g++ make libgtest-dev libbenchmark-dev nlohmann-json3-dev libexpat1-dev chromium python3 python3-jsonschema time valgrind)
missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi
