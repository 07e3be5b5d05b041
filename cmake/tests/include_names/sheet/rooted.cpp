/*
 * Defines sheet_sides as shape_sides, through the folder-rooted include.
 */
#include "shape/shape.h"

int sheet_sides()
{
    return shape_sides();
}
