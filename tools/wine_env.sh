# SPDX-License-Identifier: MIT
# wine_env.sh: the environment every Windows program of the project runs in under Wine: Wine's
# own messages off, no .NET or HTML engine to install, English boxes whatever the caller's
# locale. Sourced by the scripts (after they set WINEPREFIX) and read by the outside player's
# Wine target (tests/support/player/wine_target.cpp), which takes one `export NAME=value` a line.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
