# SPDX-License-Identifier: MIT
# common.sh: what the tools share; sourced by them, never run.
#   root            the repository
#   jobs            the one job count of every build and test run: $SNAKE_JOBS when set, else
#                   the processors of this machine
#   build_dir KIND  the build folder of a kind of build: $SNAKE_<KIND>_BUILD when set, else
#                   build-KIND in the repository. Kinds: play, test, asan, fuzz, bench, windows.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${SNAKE_JOBS:-$(nproc)}"

build_dir() {
  local variable="SNAKE_${1^^}_BUILD"
  echo "${!variable:-$root/build-$1}"
}
