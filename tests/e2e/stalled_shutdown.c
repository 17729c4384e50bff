// SPDX-License-Identifier: MIT
/* stalled_shutdown.c: preloaded into the game to make its library shutdown stall, as a
   teardown stuck on a worker thread or a bus call would: SDL_Quit never returns in time. */
#include <unistd.h>

void SDL_Quit(void)
{
    sleep(30);
}
