// SPDX-License-Identifier: MIT
// viewport.h: the viewport and projection of the game window, pure OpenGL.
#pragma once

#include "shell/platform.h"

// Viewport and 45-degree perspective projection for a client size; leaves GL_MODELVIEW identity.
void resizeViewport(int width, int height);
