/*
 * Defines shape_sides as 4, including its header by a folder-rooted path.
 */
#include "shape/shape.h"

int shape_sides()
{
    return 4;
}
