#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test.sh: installs what is missing, builds everything and runs every test layer:
#   the Windows installer under Wine (tools/test-windows-installer.sh),
#   every layer again under AddressSanitizer and UBSan, and short fuzz runs
#   (tools/test-reliability.sh),
#   and last the ordinary build's layers (the Windows program under Wine among them), so
#   that CTest's summary closes the output.
# The tests that need a display start their own Xvfb servers.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(build_dir test)"
bash "$root/tools/deps.sh" --test
cmake -S "$root" -B "$build" -DSNAKE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs"

failed=()
bash "$root/tools/test-windows-installer.sh" || failed+=("Windows installer under Wine")
bash "$root/tools/test-reliability.sh" || failed+=("sanitizers and fuzzing")

cd "$build"
ctest --output-on-failure -j"$jobs" --timeout 300 || failed+=("test layers")
if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
