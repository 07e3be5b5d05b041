/*
 * Defines outline_width as 1, including the header by bare name.
 */
#include "shape.h"

int outline_width()
{
    return 1;
}
