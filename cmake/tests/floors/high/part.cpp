// Defines a second function of the higher floor, returning 2.
int high_part_value()
{
    return 2;
}
