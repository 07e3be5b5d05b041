/*
 * Test program: exits 0 only when high_value returns 2.
 */
#include "high.h"

int main()
{
    return high_value() == 2 ? 0 : 1;
}
