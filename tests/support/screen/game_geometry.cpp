// SPDX-License-Identifier: MIT
// game_geometry.cpp: the game's projection from playfield units to window pixels and back.
#include "game_geometry.h"

#include <cmath>
#include <cstdio>

namespace {

const double pi = 3.14159265358979323846;
// This is the view's half-height per unit of distance: tan(22.5°) ≈ 0.414.
const double tanHalfFov = std::tan(FIELD_OF_VIEW_DEGREES / 2 * pi / 180.0);

}  // namespace

std::string describe(const FieldCell& cell)
{
    char text[48];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", cell.x, cell.y);
    return text;
}

void Projection::toScreen(double x, double y, double z, double* px, double* py) const
{
    // A point z units in front of the playfield plane is nearer the camera; z = 1, the text plane,
    // gives 15.
    double distance = PLAYFIELD_DISTANCE - z;
    double aspect = static_cast<double>(width) / height;
    // The horizontal half-extent is the vertical one times the aspect. At 800 x 600 with x = 5 and
    // z = 0: 5 / (16 · 0.414 · 1.333) ≈ 0.566, so px ≈ 626.
    double ndcX = x / (distance * tanHalfFov * aspect);
    double ndcY = y / (distance * tanHalfFov);
    *px = (ndcX + 1.0) * width / 2.0;
    *py = (1.0 - ndcY) * height / 2.0;
}

void Projection::toPlayfield(double px, double py, double* x, double* y) const
{
    double aspect = static_cast<double>(width) / height;
    double ndcX = (px - width / 2.0) / (width / 2.0);
    // Playfield y grows upwards while pixel rows grow downwards, hence the reversed difference.
    double ndcY = (height / 2.0 - py) / (height / 2.0);
    *x = ndcX * aspect * tanHalfFov * PLAYFIELD_DISTANCE;
    *y = ndcY * tanHalfFov * PLAYFIELD_DISTANCE;
}

FieldCell Projection::cellAt(double px, double py) const
{
    double x, y;
    toPlayfield(px, py, &x, &y);
    FieldCell cell;
    // This snaps to the nearest multiple of 0.5: 2.3 gives round(4.6) / 2 = 2.5.
    cell.x = static_cast<float>(std::round(x * 2.0) / 2.0);
    cell.y = static_cast<float>(std::round(y * 2.0) / 2.0);
    return cell;
}

double Projection::pixelsPerUnit() const
{
    // At 600 pixels high this is 300 / (16 · 0.414) ≈ 45.3 pixels per unit.
    return (height / 2.0) / (PLAYFIELD_DISTANCE * tanHalfFov);
}
