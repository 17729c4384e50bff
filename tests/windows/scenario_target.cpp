// SPDX-License-Identifier: MIT
// scenario_target.cpp: the Windows layer plays the same scenarios with the Windows program under
// Wine, in the layer's prefix, with the layer's small Windows programs beside it.
#include "game_session.h"

#if !defined(SPHERE_SNAKE_EXE) || !defined(SNAKE_WINDOWS_TOOLS) || !defined(SNAKE_WINE_PREFIX)
#error "SPHERE_SNAKE_EXE, SNAKE_WINDOWS_TOOLS and SNAKE_WINE_PREFIX name the Windows programs"
#endif

std::unique_ptr<GameTarget> scenarioTarget()
{
    return std::make_unique<WineTarget>(SPHERE_SNAKE_EXE, SNAKE_WINDOWS_TOOLS, SNAKE_WINE_PREFIX);
}
