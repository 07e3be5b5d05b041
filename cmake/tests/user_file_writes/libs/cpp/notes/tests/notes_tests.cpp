// A test writes its fixtures as it likes.
#include <fstream>

void MakeFixture()
{
    std::ofstream("fixture.txt") << "x";
}
