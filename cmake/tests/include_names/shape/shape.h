/*
 * Declares shape_sides for any caller including it as "shape/shape.h".
 */
#pragma once

int shape_sides();
