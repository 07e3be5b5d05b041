/*
 * Test program: exits 0 only when low_value returns 1.
 */
#include "low.h"

int main()
{
    return low_value() == 1 ? 0 : 1;
}
