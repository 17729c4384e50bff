// SPDX-License-Identifier: MIT
// viewport.cpp: the viewport and the perspective projection for a client size.
#include "shell/viewport.h"

void resizeViewport(int width, int height)
{
    // A window sized down to no height still gets a finite aspect ratio.
    int aspectHeight = height > 0 ? height : 1;

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (double)width / (double)aspectHeight, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
