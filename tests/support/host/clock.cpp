// SPDX-License-Identifier: MIT
// clock.cpp: the steady clock and the sleep behind the tests' waits.
#include "clock.h"

#include <chrono>
#include <thread>

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
