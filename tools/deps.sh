#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# deps.sh: installs the Debian packages the game needs; with --test, also what every test
# layer needs; with list names (windows, e2e, ...), what those lists name. The lists are
# tools/packages/*.list (one package a line, # for comments): game.list always, every other
# list with --test. Asks apt only for what is missing. Every tool installs through here.
#   tools/deps.sh [--test] [LIST...]
set -euo pipefail
lists="$(cd "$(dirname "$0")/packages" && pwd)"

files=("$lists/game.list")
for argument in "$@"; do
  if [ "$argument" = "--test" ]; then
    for f in "$lists"/*.list; do [ "$f" = "$lists/game.list" ] || files+=("$f"); done
  elif [ -f "$lists/$argument.list" ]; then
    files+=("$lists/$argument.list")
  else
    echo "deps.sh: no package list $lists/$argument.list" >&2
    exit 2
  fi
done

missing=()
for p in $(sed -e 's/#.*//' "${files[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -q
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi
