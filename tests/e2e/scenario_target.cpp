// SPDX-License-Identifier: MIT
// scenario_target.cpp: the end-to-end scenarios play the Linux program.
#include "game_session.h"

#ifndef SPHERE_SNAKE_EXE
#error "SPHERE_SNAKE_EXE must name the game's executable"
#endif

std::unique_ptr<GameTarget> scenarioTarget()
{
    return std::make_unique<LinuxTarget>(SPHERE_SNAKE_EXE);
}
