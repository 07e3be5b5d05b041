// What Qt writes into users' files: through the device, a printer printing into a file, a picture.
#include "user_file_property.h"

#include "userfile/printer_file.h"
#include "userfile/user_file_device.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using userfile::testing::IsWholePdf;
using userfile::testing::Prepared;

namespace
{

// Pages enough to pass the file size limit of the property's full file system.
void paintPages(QPagedPaintDevice& device, QPainter& painter)
{
    // Three pages of 60 lines each; a new page is started before every page but the first, since
    // the device begins on one.
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            device.newPage();
        for (int line = 0; line < 60; ++line)
            painter.drawText(QPointF(200, 200 + line * 150),
                             QStringLiteral("Page %1 line %2").arg(page).arg(line));
    }
}

// A picture whose PNG is larger than that limit too: noise does not compress.
QImage noise()
{
    // The fixed seed 7 makes every call give the same image, so the PNG encoded while preparing
    // matches the one the write saves.
    QImage image(64, 64, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    return image;
}

std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Output {
    const char* what;
    userfile::testing::Member member;
};

// Every member ignores the content it is given. The PDF members give no expected bytes but
// IsWholePdf, since a PDF's bytes are not known before it is made.
const Output outputs[] = {
    {"a PDF writer on the device",
     [](const std::string&) {
         return Prepared{[](const fs::path& target) {
                             try {
                                 userfile::UserFileDevice file(target);
                                 {
                                     // The inner scope ends the painter and the PDF writer before
                                     // Commit, so all they write reaches the device first.
                                     QPdfWriter pdf(&file);
                                     QPainter painter(&pdf);
                                     paintPages(pdf, painter);
                                     if (!painter.end())
                                         return false;
                                 }
                                 file.Commit();
                                 return true;
                             } catch (const userfile::WriteError&) {
                                 return false;
                             }
                         },
                         {},
                         IsWholePdf};
     }},
    {"a printer printing into a PDF file",
     [](const std::string&) {
         return Prepared{[](const fs::path& target) {
                             QPrinter printer(QPrinter::HighResolution);
                             printer.setOutputFormat(QPrinter::PdfFormat);
                             printer.setOutputFileName(QString::fromStdString(target.string()));
                             try {
                                 userfile::PrinterFile file(printer);
                                 QPainter painter;
                                 if (!painter.begin(&printer))
                                     return false;
                                 paintPages(printer, painter);
                                 if (!painter.end())
                                     return false;
                                 file.Commit();
                             } catch (const userfile::WriteError&) {
                                 return false;
                             }
                             // Success also requires the printer's output file name to be the
                             // target again after PrinterFile is done with it.
                             return printer.outputFileName() == QString::fromStdString(target.string());
                         },
                         {},
                         IsWholePdf};
     }},
    {"a picture",
     [](const std::string&) {
         // The expected bytes are encoded once, here in the test's process, from the same noise
         // that the write saves.
         QBuffer png;
         png.open(QIODevice::WriteOnly);
         QImageWriter(&png, "PNG").write(noise());
         return Prepared{[](const fs::path& target) {
                             try {
                                 userfile::SaveImage(noise(), target, "PNG");
                                 return true;
                             } catch (const userfile::WriteError&) {
                                 return false;
                             }
                         },
                         png.data().toStdString()};
     }},
};

TEST(UserFileQt, WhatQtWritesIsWholeOrNoneAndKeepsWhatTheUserHas)
{
    for (const Output& output : outputs) {
        QTemporaryDir scratch;
        // Eight cases per output, each output in its own scratch folder.
        EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(scratch.path().toStdString(), output.member, 8))
            << output.what;
    }
}

// A printer whose painting never began leaves the file as it was and tells nothing printed.
TEST(UserFileQt, APrintThatPrintedNothingIsNoFile)
{
    QTemporaryDir scratch;
    const fs::path target = scratch.filePath(QStringLiteral("plan.pdf")).toStdString();
    std::ofstream(target) << "earlier";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(target.string()));
    {
        userfile::PrinterFile file(printer);
        // No painting began, so there is nothing to commit, and Commit throws.
        EXPECT_THROW(file.Commit(), userfile::WriteError);
    }
    // The old content stays, and the printer still names the target.
    EXPECT_EQ(read(target), "earlier");
    EXPECT_EQ(printer.outputFileName(), QString::fromStdString(target.string()));
}

// A printer on paper is left to print on paper.
TEST(UserFileQt, APrinterThatPrintsToNoFileIsLeftAlone)
{
    QPrinter printer;
    printer.setOutputFileName({});
    userfile::PrinterFile file(printer);
    // An empty output file name means printing on paper: PrinterFile does not touch the name, and
    // Commit has nothing to do.
    EXPECT_FALSE(file.ToFile());
    EXPECT_TRUE(printer.outputFileName().isEmpty());
    EXPECT_NO_THROW(file.Commit());
}

TEST(UserFileQt, APictureThatCannotBeMadeIsNoFile)
{
    QTemporaryDir scratch;
    const fs::path target = scratch.filePath(QStringLiteral("plan.png")).toStdString();
    std::ofstream(target) << "earlier";
    // A null image and an unknown format are both refused with WriteError, and the existing file
    // keeps its content.
    EXPECT_THROW(userfile::SaveImage(QImage(), target, "PNG"), userfile::WriteError);
    EXPECT_THROW(userfile::SaveImage(noise(), target, "no such format"), userfile::WriteError);
    EXPECT_EQ(read(target), "earlier");
}

} // namespace
