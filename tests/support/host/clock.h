// SPDX-License-Identifier: MIT
// clock.h: the tests' one way to wait: poll for a condition on a steady clock.
#pragma once

// Milliseconds of a steady clock, for waits and timings.
long long nowMs();
// Seconds of the same clock, to the nanosecond, for measurements.
double nowSeconds();
// Sleeps for the given milliseconds.
void sleepMs(int ms);

// Polls `condition` every pollMs until it is true or timeoutMs have passed; its last result.
template <class Condition>
bool waitFor(Condition condition, int timeoutMs, int pollMs = 20)
{
    long long end = nowMs() + timeoutMs;
    while (true) {
        if (condition()) return true;
        if (nowMs() >= end) return false;
        sleepMs(pollMs);
    }
}
