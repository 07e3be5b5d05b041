// A report engine that prints and saves the user's report itself; and what is no write.
#include <QImage>
#include <QPdfWriter>
#include <QPrinter>

void SaveReport(const QString& path, QPrinter& printer, QBuffer& buffer, QPainter& painter)
{
    QPdfWriter pdf(path);
    auto writer = std::make_unique<QPdfWriter>(path);
    printer.setOutputFileName(path);
    QImage(10, 10, QImage::Format_RGB32).save(path);
    QPixmap(10, 10).save(path, "PNG");
    QImageWriter(path).write(QImage());
    QPdfWriter inMemory(&buffer);
    painter.save();
    QFile(path).open(QIODevice::ReadOnly);
}
