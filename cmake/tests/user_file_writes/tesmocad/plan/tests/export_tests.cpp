// A test removes its own files as it likes.
#include <QFile>

void Clean()
{
    QFile::remove("fixture.dxf");
}
