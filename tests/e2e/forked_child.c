// SPDX-License-Identifier: MIT
/* forked_child.c: preloaded into the game to have it fork a child without exec, as SDL's own
   message box does on X: the first time the game makes an SDL window, a child starts that holds
   a copy of every descriptor of the game's, the display watcher's socket among them, for 4 s
   and then ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

typedef void* (*CreateWindow)(const char*, int, int, int, int, unsigned);

void* SDL_CreateWindow(const char* title, int x, int y, int width, int height, unsigned flags)
{
    static int forked = 0;
    if (!forked) {
        forked = 1;
        if (fork() == 0) {
            sleep(4);
            _exit(0);
        }
    }
    CreateWindow real = (CreateWindow)dlsym(RTLD_NEXT, "SDL_CreateWindow");
    return real(title, x, y, width, height, flags);
}
