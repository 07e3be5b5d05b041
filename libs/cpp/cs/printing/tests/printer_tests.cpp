// Printers: no printer on a chosen paper, the print system's entries, archives and records,
// and real queues of a private CUPS server.
#include "archive_bytes.h"
#include "cs/printing/font_cache.h"
#include "cs/printing/print_dialogs.h"
#include "cs/printing/printer.h"
#include "cups_server.h"

#include "cs/cs_archive.h"
#include "cs/cs_file.h"
#include "cs/cs_system.h"
#include "cs/print_system.h"

#include "com/utf.h"

#include "testmain/child_process_check.h"

#include "uilib/control_id.h"
#include "uilib/gdi/printer_device.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

using namespace printing_test;

namespace
{
// Only the given fields are flagged; every other field keeps what a new cs::DevMode holds.
cs::DevMode Mode(DWORD fields, SHORT orientation, SHORT paper)
{
    cs::DevMode mode;
    mode->dmFields = fields;
    mode->dmOrientation = orientation;
    mode->dmPaperSize = paper;
    return mode;
}

TEST(UnPrinter, PageFromThePaperAndNoMargins)
{
    struct Case {
        const char* what;
        std::optional<cs::DevMode> mode;
        LONG width, height;
    };
    // Code 9 comes together with an explicit width and length of 1000 and 2000 tenths of a
    // millimetre. The expected page, 5670 by 11340 twips (about 100 by 200 mm), shows that the
    // explicit size wins over the code here.
    cs::DevMode given = Mode(cs::DM_PAPERSIZE | cs::DM_PAPERWIDTH | cs::DM_PAPERLENGTH, 1, 9);
    given->dmPaperWidth = 1000;
    given->dmPaperLength = 2000;
    // A4 landscape swaps the table's 11907 x 16839. A5 portrait is the table's 8391 x 11907. Code
    // 120 is not in the table, so the page stays Letter's 12240 x 15840.
    const Case cases[] = {
        {"no device mode: Letter", std::nullopt, 12240, 15840},
        {"A4 landscape", Mode(cs::DM_PAPERSIZE | cs::DM_ORIENTATION, cs::DMORIENT_LANDSCAPE, 9), 16839,
         11907},
        {"A5 portrait", Mode(cs::DM_PAPERSIZE | cs::DM_ORIENTATION, cs::DMORIENT_PORTRAIT, 11), 8391, 11907},
        {"width and length given", given, 5670, 11340},
        {"a code beyond the table keeps Letter", Mode(cs::DM_PAPERSIZE, 1, 120), 12240, 15840},
    };
    for (const Case& c : cases) {
        UnPrinter printer;
        if (c.mode)
            printer.SetDevMode(&*c.mode);
        EXPECT_EQ(printer.GetPageSize().x, c.width) << c.what;
        EXPECT_EQ(printer.GetPageSize().y, c.height) << c.what;
    }
    UnPrinter printer;
    // Margins start at 1, so a sum of zero proves each one was written.
    LONG margins[4] = {1, 1, 1, 1};
    EXPECT_TRUE(printer.GetMargins(margins[0], margins[1], margins[2], margins[3]));
    EXPECT_EQ(margins[0] + margins[1] + margins[2] + margins[3], 0);
    std::u16string device, driver, port;
    std::optional<cs::DevMode> mode;
    // A printer without a mode still resolves to one, Letter portrait, with the display named as
    // its driver.
    ASSERT_TRUE(printer.GetResolvedNames(device, driver, port, mode));
    EXPECT_EQ(driver, u"DISPLAY");
    ASSERT_TRUE(mode);
    EXPECT_EQ((*mode)->dmPaperSize, 1) << "Letter portrait when it has none";
    HDC dc = 0;
    EXPECT_FALSE(printer.CreateOutputContext(dc)) << "the display does not print";
    // An information context, to measure on, can still be made; it is deleted right after.
    EXPECT_TRUE(printer.CreateInformationContext(dc));
    uilib::DeleteDC(dc);
}

TEST(Printer, AClientDeviceModeIsCheckedBeforeItIsTaken)
{
    UnPrinter printer;
    cs::DevMode mode = Mode(cs::DM_COPIES, 0, 0);
    const std::vector<uint8_t> bytes = mode.Bytes();
    // Raw bytes go in; the stored mode comes back as a bare DEVMODEW, normalised on the way in, so
    // the unflagged scale reads 100 and copies 0 reads 1.
    ASSERT_TRUE(printer.SetDevModeHandle(bytes));
    EXPECT_EQ(printer.GetDevModeHandle().size(), sizeof(cs::DEVMODEW));
    EXPECT_EQ((*printer.devMode)->dmScale, 100) << "normalised as it is set";
    EXPECT_EQ((*printer.devMode)->dmCopies, 1);

    std::vector<uint8_t> lying = bytes;
    // The header now claims 4000 driver bytes that the buffer does not hold; the call fails and
    // the mode set before remains.
    reinterpret_cast<cs::DEVMODEW*>(lying.data())->dmDriverExtra = 4000;
    EXPECT_FALSE(printer.SetDevModeHandle(lying)) << "claims more bytes than it has";
    EXPECT_TRUE(printer.devMode) << "the old mode stays";
}

TEST(PrintSystem, DeviceEntriesAreSplitAtCommas)
{
    struct Case {
        std::u16string entry;
        bool valid;
        std::u16string device, driver, port;
    };
    // Parts are device, driver and port. Spaces before the device, the driver and the port are
    // dropped, but a space before a comma stays ("Office "). The port is everything after the
    // second comma, commas included. A missing port, an empty driver or an empty entry is invalid.
    const Case cases[] = {
        {u"Office,Model 5,file:///dev/null", true, u"Office", u"Model 5", u"file:///dev/null"},
        {u"Office , Model 5,  ipp://host/printers/a", true, u"Office ", u"Model 5", u"ipp://host/printers/a"},
        {u"  Office,Model,lpt,more", true, u"Office", u"Model", u"lpt,more"},
        {u"Office,Model", false, {}, {}, {}},
        {u"Office,,port", false, {}, {}, {}},
        {u"", false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto names = cs::ParseDeviceEntry(c.entry);
        ASSERT_EQ(names.has_value(), c.valid) << std::string(c.entry.begin(), c.entry.end());
        if (!names)
            continue;
        EXPECT_EQ(names->device, c.device);
        EXPECT_EQ(names->driver, c.driver);
        EXPECT_EQ(names->port, c.port);
    }
    // SplitDevicesEntry splits at every comma, drops leading spaces and skips empty parts, so ",,"
    // adds nothing.
    EXPECT_EQ(cs::SplitDevicesEntry(u"Model, lpt1:,, file:///x"),
              (std::vector<std::u16string>{u"Model", u"lpt1:", u"file:///x"}));
}

TEST(PrintSystem, EntriesGiveBackAnyQueueNameDriverAndPort)
{
    struct Case {
        std::u16string device, driver, port;
    };
    // DeviceEntryText must write any names so that ParseDeviceEntry gives them back unchanged:
    // commas inside names, quotes, leading and trailing spaces, a lone comma or quote.
    // DevicesEntryText and SplitDevicesEntry must do the same for driver and port.
    const Case cases[] = {
        {u"Office", u"Model 5", u"file:///dev/null"},
        {u"a,b", u"Evil, Model", u"ipp://host/printers/a,b"},
        {u"\"quoted\"", u"Model \"5\", \"wide\"", u"socket://host"},
        {u"x", u"  leading spaces", u" port after a space"},
        {u"trailing ", u"driver ", u"p,"},
        {u",", u"\"", u"\"\""},
    };
    for (const Case& c : cases) {
        const std::u16string device = cs::DeviceEntryText(c.device, c.driver, c.port);
        const auto names = cs::ParseDeviceEntry(device);
        ASSERT_TRUE(names.has_value()) << std::string(device.begin(), device.end());
        EXPECT_EQ(names->device, c.device);
        EXPECT_EQ(names->driver, c.driver);
        EXPECT_EQ(names->port, c.port);
        EXPECT_EQ(cs::SplitDevicesEntry(cs::DevicesEntryText(c.driver, c.port)),
                  (std::vector<std::u16string>{c.driver, c.port}));
    }
    EXPECT_EQ(cs::DeviceEntryText(u"Office", u"Model 5", u"lpt1:"), u"Office,Model 5,lpt1:")
        << "plain names are written as they always were";
}

// Records of each kind, with short lengths and no key, byte for byte.
TEST(Printer, RecordsOfEachKind)
{
    // Writes one printer's records to a fresh file and answers every byte of it.
    QTemporaryDir dir;
    auto records = [&](Printer& printer) {
        const std::u16string path = dir.filePath("records.bin").toStdU16String();
        {
            CSFile file;
            EXPECT_EQ(file.Open(path, 0x1041), cs::Success);
            CSRecordArchive writer(file);
            // Short lengths are set for all three printers; the expected bytes hold for that
            // setting only.
            writer.shortLengths = 1;
            EXPECT_EQ(printer.WriteRecord(writer), cs::Success);
        }
        std::ifstream in(QString::fromStdU16String(path).toStdString(), std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
    };
    const cs::DevMode a4Landscape = Mode(cs::DM_ORIENTATION | cs::DM_PAPERSIZE, 2, 9);
    cs::DevMode withForm = Mode(cs::DM_PAPERSIZE | cs::DM_FORMNAME | cs::DM_ICMMETHOD, 0, 9);
    std::copy_n(u"A4", 2, withForm->dmFormName);

    // The expected bytes are compared whole, so any change to a record's layout or order fails
    // here. The names drv, dev and lpt and the form name A4 appear in them as plain characters.
    DefaultPrinter byDefault;
    EXPECT_EQ(records(byDefault), (std::vector<uint8_t>{0x60, 1, 0x07, 0, 2, 0, 0, 0x20, 2, 0x07, 0}));

    UnPrinter none;
    none.SetDevMode(&a4Landscape);
    EXPECT_EQ(records(none), (std::vector<uint8_t>{0x60, 5, 0x07, 0, 2, 0, 1,                      //
                                                   0xA0, 7, 0x07, 0, 0, 8, 0, 0, 0, 3, 0, 2, 0, 9, //
                                                   0x20, 6, 0x07, 0}));

    SpecificPrinter named;
    named.driverName = u"drv";
    named.deviceName = u"dev";
    named.portName = u"lpt";
    named.SetDevMode(&withForm);
    EXPECT_EQ(
        records(named),
        (std::vector<uint8_t>{0xA0, 3, 0x07, 0, 0, 11, 0, 1, 'd', 'r', 'v', 'd', 'e', 'v', 'l', 'p', 't', //
                              0xA0, 7, 0x07, 0, 0, 8,  0, 1, 0,   2,   0,   9,   'A', '4',                //
                              0x20, 4, 0x07, 0}))
        << "fields beyond the stored ones are not written";
}

TEST(Printer, ArchivesRoundTripAndRefuseOtherVersions)
{
    QTemporaryDir dir;
    cs::DevMode mode =
        Mode(cs::DM_ORIENTATION | cs::DM_PAPERSIZE | cs::DM_COPIES | cs::DM_COLLATE | cs::DM_FORMNAME, 2, 11);
    mode->dmCopies = 3;
    mode->dmCollate = 1;
    std::copy_n(u"A5 sheet", 8, mode->dmFormName);
    // Each class is written with WriteObject and read with ReadObject against the Printer class,
    // so the class stored in the archive decides what object comes back.
    for (Printer* original :
         std::initializer_list<Printer*>{new UnPrinter, new DefaultPrinter, new Printer}) {
        std::unique_ptr<Printer> owned(original);
        original->SetDevMode(&mode);
        const auto path = WriteArchive(dir, [&](CArchive& a) { a.WriteObject(original); });
        std::unique_ptr<CObject> loaded(
            LoadArchive(path, [](CArchive& a) { return a.ReadObject(&Printer::classPrinter); }));
        auto* back = dynamic_cast<Printer*>(loaded.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetRuntimeClass(), original->GetRuntimeClass());
        ASSERT_TRUE(back->devMode);
        const cs::DEVMODEW& m = **back->devMode;
        // Every loaded mode has dmSize 212, and all five flags and their values survive.
        EXPECT_EQ(m.dmSize, 212);
        EXPECT_EQ(m.dmFields, (*mode).dmFields);
        EXPECT_EQ(m.dmOrientation, 2);
        EXPECT_EQ(m.dmPaperSize, 11);
        EXPECT_EQ(m.dmCopies, 3);
        EXPECT_EQ(std::u16string(m.dmFormName), u"A5 sheet");
    }

    // Later fields of a newer writer are skipped; a paper given by size gets its code.
    auto path = WriteArchive(dir, [](CArchive& a) {
        // A hand-written printer archive: version 1280, a word 1, a mask flagging length, width
        // and two later fields, the length 2970 and width 2100, then one DWORD for each later
        // field.
        a.WriteWord(1280);
        a.WriteWord(1);
        a.WriteDWord(cs::DM_PAPERLENGTH | cs::DM_PAPERWIDTH | cs::DM_ICMMETHOD | cs::DM_MEDIATYPE);
        a.WriteWord(2970);
        a.WriteWord(2100);
        a.WriteDWord(0xAAAA);
        a.WriteDWord(0xBBBB);
        a.WriteWord(0x7777); // what follows the printer
    });
    UnPrinter later;
    // Reading 0x7777 right after the load proves the load consumed the two later values and
    // nothing beyond them.
    LoadArchive(path, [&](CArchive& a) {
        EXPECT_EQ(later.SerializeToArchive(a), cs::Success);
        EXPECT_EQ(a.ReadWord(), 0x7777);
        return 0;
    });
    ASSERT_TRUE(later.devMode);
    // 2970 by 2100 tenths of a millimetre is A4, so the size becomes code 9 and only DM_PAPERSIZE
    // stays flagged; the two later flags are gone as well.
    EXPECT_EQ((*later.devMode)->dmPaperSize, 9);
    EXPECT_EQ((*later.devMode)->dmFields, cs::DM_PAPERSIZE);

    path = WriteArchive(dir, [](CArchive& a) {
        // 1281 is refused with WrongVersion.
        a.WriteWord(1281);
        a.WriteWord(0);
    });
    UnPrinter wrong;
    EXPECT_EQ(LoadArchive(path, [&](CArchive& a) { return wrong.SerializeToArchive(a); }), cs::WrongVersion);
}

// A printer's archive cut anywhere is refused, and the printer keeps its mode and its names.
TEST(SpecificPrinter, AnArchiveRefusedPartWayLeavesThePrinterAsItWas)
{
    // The stored archive holds other names and an A3 landscape mode, so any partial load would
    // show in the names or the mode.
    QTemporaryDir dir;
    SpecificPrinter source;
    source.driverName = u"stored driver";
    source.deviceName = u"stored device";
    source.portName = u"stored port";
    const cs::DevMode a3 = Mode(cs::DM_ORIENTATION | cs::DM_PAPERSIZE, 2, 8);
    source.SetDevMode(&a3);
    const std::u16string path = WriteArchive(dir, [&](CArchive& a) { source.SerializeToArchive(a); });
    std::string whole;
    {
        std::ifstream in(QString::fromStdU16String(path).toStdString(), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 20u);
    // Every prefix from empty to one byte short is tried; each must fail and leave the names and
    // the A4 portrait mode set before the load.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // The temporary stream closes at the end of the statement, before the load opens the file.
        std::ofstream(QString::fromStdU16String(path).toStdString(), std::ios::binary | std::ios::trunc)
            << whole.substr(0, cut);
        SpecificPrinter printer;
        printer.driverName = u"kept driver";
        printer.deviceName = u"kept device";
        printer.portName = u"kept port";
        const cs::DevMode a4 = Mode(cs::DM_ORIENTATION | cs::DM_PAPERSIZE, 1, 9);
        printer.SetDevMode(&a4);
        EXPECT_NE(LoadArchive(path, [&](CArchive& a) { return printer.SerializeToArchive(a); }), cs::Success)
            << "cut at " << cut;
        EXPECT_EQ(printer.driverName, u"kept driver") << "cut at " << cut;
        EXPECT_EQ(printer.deviceName, u"kept device") << "cut at " << cut;
        EXPECT_EQ(printer.portName, u"kept port") << "cut at " << cut;
        ASSERT_TRUE(printer.devMode) << "cut at " << cut;
        EXPECT_EQ((*printer.devMode)->dmPaperSize, 9) << "cut at " << cut;
        EXPECT_EQ((*printer.devMode)->dmOrientation, 1) << "cut at " << cut;
    }
}

// Queues of a private CUPS server: one per suite, as cupsd takes a moment to start.
class Cups : public ::testing::Test
{
  protected:
    // Heap objects live from the first test of the suite to TearDownTestSuite, so cupsd starts
    // only once.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        server_ = new cups_test::CupsServer(dir_->path().toStdString());
    }
    static void TearDownTestSuite()
    {
        // The server is deleted before its folder, so cupsd has stopped before the folder holding
        // its files is removed.
        delete server_;
        delete dir_;
    }
    // If the server failed to start, each test of the suite fails here with the reason instead of
    // running without a server.
    void SetUp() override { ASSERT_TRUE(server_->Running()) << server_->Failure(); }

    static QTemporaryDir* dir_;
    static cups_test::CupsServer* server_;
};
// Null until SetUpTestSuite runs.
QTemporaryDir* Cups::dir_ = nullptr;
cups_test::CupsServer* Cups::server_ = nullptr;

// A test program that dies takes its cupsd with it, and cupsd never held the program's
// output, which CTest reads to its end.
TEST(CupsTestServer, EndsWithTheTestThatStartedItAndNeverHoldsItsOutput)
{
    // The starter builds the server and answers cupsd's pid, or -1 after printing why it did not
    // start; the watch waits up to 60 seconds.
    QTemporaryDir folder;
    const testmain::StarterKilled watched = testmain::KillStarterAndWatch(
        [&] {
            // Never destroyed: the starter dies with it running.
            auto* server = new cups_test::CupsServer(folder.path().toStdString());
            if (!server->Running())
                std::fprintf(stderr, "%s\n", server->Failure().c_str());
            return server->Running() ? server->Pid() : pid_t(-1);
        },
        std::chrono::seconds(60));
    ASSERT_GT(watched.started, 0) << watched.starterOutput;
    EXPECT_TRUE(watched.startedEnded) << "cupsd " << watched.started << " outlived its test";
    EXPECT_TRUE(watched.outputClosed) << "the test's output was held open";
    // A cupsd that survived is killed so it does not outlast this test program.
    if (!watched.startedEnded)
        kill(watched.started, SIGKILL);
}

TEST_F(Cups, ProfileEntriesComeFromTheQueues)
{
    // The windows/device entry gives the default queue's name, its PPD's model as the driver and
    // its device URI as the port. A devices entry leaves the queue's name out, and an unknown
    // queue gives back the default passed in.
    EXPECT_EQ(cs::GetProfileText(u"windows", u"device", u"none"),
              u"TestA4,Quarzel Test Printer,file:///dev/null");
    EXPECT_EQ(cs::GetProfileText(u"Devices", u"TestLetter", u""), u"Quarzel Test Printer,file:///dev/null");
    EXPECT_EQ(cs::GetProfileText(u"devices", u"Elsewhere", u"none"), u"none");
    const QStringList names = QPrinterInfo::availablePrinterNames();
    EXPECT_TRUE(names.contains("TestA4") && names.contains("TestLetter"));
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), "TestA4");
}

TEST_F(Cups, TheDefaultPrinterNamesTheDefaultQueueWithItsPageAndMargins)
{
    DefaultPrinter printer;
    EXPECT_TRUE(printer.IsDefaultPrinter());
    EXPECT_EQ(printer.GetDeviceName(), u"TestA4");
    EXPECT_EQ(printer.GetPortName(), u"file:///dev/null");
    const uilib::POINT page = printer.GetPageSize();
    // One point is 20 twips: 595 x 842 points are 11900 x 16840 twips, and the tolerance allows
    // for rounding through device units.
    EXPECT_NEAR(page.x, 11900, 20); // 595 x 842 points
    EXPECT_NEAR(page.y, 16840, 20);
    LONG left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(printer.GetMargins(left, top, right, bottom));
    // 18 points × 20 = 360 twips left and right; 36 × 20 = 720 top and bottom.
    EXPECT_NEAR(left, 360, 10); // the PPD's 18 and 36 points
    EXPECT_NEAR(right, 360, 10);
    EXPECT_NEAR(top, 720, 10);
    EXPECT_NEAR(bottom, 720, 10);
    EXPECT_GE(printer.GetMaxCopies(), 1);
    EXPECT_FALSE(printer.IsBlackIcePrinter());

    const auto names = printer.GetDevNamesHandle();
    ASSERT_TRUE(names);
    // The block is read as UTF-16 units laid out like DEVNAMES: units[1] and units[2] are the
    // offsets, in units, of the device and port names, and units[3] is 1 for the default printer.
    const auto* units = reinterpret_cast<const char16_t*>(names->data());
    EXPECT_EQ(std::u16string(units + units[1]), u"TestA4");
    EXPECT_EQ(std::u16string(units + units[2]), u"file:///dev/null");
    EXPECT_EQ(units[3], 1);
}

TEST_F(Cups, DriverModesCarryEachQueuesPaper)
{
    struct Case {
        const char* queue;
        SHORT paper;
    };
    // Each queue's mode carries the default paper of its PPD, A4 as code 9 and Letter as code 1,
    // plus the driver's own bytes.
    for (const Case& c : {Case{"TestA4", 9}, Case{"TestLetter", 1}}) {
        const auto mode = cs::GetDriverDevMode(com::ToUtf16(c.queue), cs::DevMode());
        ASSERT_TRUE(mode) << c.queue;
        EXPECT_EQ((*mode)->dmPaperSize, c.paper) << c.queue;
        EXPECT_GT((*mode)->dmDriverExtra, 0);
    }
    // A user paper comes back as code 0 with both size flags set, while the copies asked for stay;
    // a queue the server does not have gives no mode.
    cs::DevMode user = Mode(cs::DM_PAPERSIZE | cs::DM_COPIES, 0, cs::DMPAPER_USER);
    user->dmCopies = 2;
    const auto mode = cs::GetDriverDevMode(u"TestA4", user);
    ASSERT_TRUE(mode);
    EXPECT_EQ((*mode)->dmPaperSize, 0) << "a user-defined paper is given by its size";
    EXPECT_EQ((*mode)->dmFields & (cs::DM_PAPERLENGTH | cs::DM_PAPERWIDTH),
              cs::DM_PAPERLENGTH | cs::DM_PAPERWIDTH);
    EXPECT_EQ((*mode)->dmCopies, 2);
    EXPECT_FALSE(cs::GetDriverDevMode(u"Elsewhere", user));
}

TEST_F(Cups, AStoredPrinterIsCheckedAgainstTheQueues)
{
    struct Case {
        const char* what;
        std::u16string device, port;
        std::u16string wantDevice, wantDriver, wantPort;
    };
    // On load, the stored names are checked against the queues. A port the queue does not list
    // becomes the queue's first; a listed port matches whatever its case and keeps its stored
    // spelling; a vanished queue empties all three names; commas survive. In each case the stored
    // driver name is replaced.
    const Case cases[] = {
        {"an unlisted port takes the first listed", u"TestLetter", u"LPT9:", u"TestLetter",
         u"Quarzel Test Printer", u"file:///dev/null"},
        {"a listed port stays, whatever its case", u"TestLetter", u"FILE:///dev/null", u"TestLetter",
         u"Quarzel Test Printer", u"FILE:///dev/null"},
        {"a queue that is gone clears the names", u"Gone", u"x", u"", u"", u""},
        {"commas in the queue's name and driver", u"Office,Annex", u"LPT9:", u"Office,Annex",
         u"Evil, Model 'Q'", u"file:///dev/null"},
    };
    QTemporaryDir dir;
    cs::DevMode mode = Mode(cs::DM_ORIENTATION, 2, 0);
    for (const Case& c : cases) {
        SpecificPrinter stored;
        stored.driverName = u"old driver";
        stored.deviceName = c.device;
        stored.portName = c.port;
        stored.SetDevMode(&mode);
        const auto path = WriteArchive(dir, [&](CArchive& a) { a.WriteObject(&stored); });
        std::unique_ptr<CObject> loaded(
            LoadArchive(path, [](CArchive& a) { return a.ReadObject(&Printer::classPrinter); }));
        auto* back = dynamic_cast<SpecificPrinter*>(loaded.get());
        ASSERT_NE(back, nullptr) << c.what;
        EXPECT_EQ(back->deviceName, c.wantDevice) << c.what;
        EXPECT_EQ(back->driverName, c.wantDriver) << c.what;
        EXPECT_EQ(back->portName, c.wantPort) << c.what;
        ASSERT_TRUE(back->devMode);
        // The orientation survives every case, even the one whose names are cleared.
        EXPECT_EQ((*back->devMode)->dmOrientation, 2);
    }
}

TEST_F(Cups, ContextsFollowTheDeviceModeAndItsResets)
{
    SpecificPrinter printer;
    printer.deviceName = u"TestLetter";
    // A4 landscape with collation, on the Letter queue.
    cs::DevMode landscape = Mode(cs::DM_ORIENTATION | cs::DM_PAPERSIZE | cs::DM_COLLATE, 2, 9);
    printer.SetDevMode(&landscape);
    HDC dc = 0;
    ASSERT_TRUE(printer.CreateInformationContext(dc));
    // The context follows the mode: a raster printer whose physical width exceeds its height.
    EXPECT_EQ(uilib::GetDeviceCaps(dc, uilib::TECHNOLOGY), uilib::DT_RASPRINTER);
    EXPECT_GT(uilib::GetDeviceCaps(dc, uilib::PHYSICALWIDTH),
              uilib::GetDeviceCaps(dc, uilib::PHYSICALHEIGHT));
    EXPECT_GT((*printer.devMode)->dmDriverExtra, 0) << "made the driver's own before use";
    EXPECT_TRUE(printer.SupportsCollate());

    (*printer.devMode)->dmOrientation = 1;
    // The orientation was changed in the held mode; resetting the context makes it portrait.
    EXPECT_TRUE(printer.ResetDeviceContext(dc, 2, true));
    EXPECT_LT(uilib::GetDeviceCaps(dc, uilib::PHYSICALWIDTH),
              uilib::GetDeviceCaps(dc, uilib::PHYSICALHEIGHT));
    uilib::DeleteDC(dc);

    SpecificPrinter unnamed;
    // Without a device name, or with a queue the server does not have, no context is made.
    EXPECT_FALSE(unnamed.CreateInformationContext(dc));
    SpecificPrinter gone;
    gone.deviceName = u"Gone";
    EXPECT_FALSE(gone.CreateInformationContext(dc));
    // With no queue to ask, the answer is 1.
    EXPECT_EQ(gone.GetMaxCopies(), 1) << "a queue that does not say how many copies it prints";
}

TEST_F(Cups, AFontRealisedOnThePrinterHasQtsMetricsThere)
{
    SpecificPrinter* printer = new SpecificPrinter;
    printer->deviceName = u"TestA4";
    FontManager cache;
    cache.printer.reset(printer);
    auto* face = new TypeFace;
    face->name = u"DejaVu Sans";
    auto* font = new LogicalFont;
    font->sizeTwips = 200;
    font->BelongTo(face);
    face->fonts.Append(font);
    cache.faces.Append(face);
    // RealiseAll makes the font on the printer and fills its metrics in twips.
    ASSERT_TRUE(cache.RealiseAll());

    // The expected values are Qt's own metrics on a QPrinter of the same queue at high resolution.
    QPrinter same(QPrinterInfo::printerInfo("TestA4"), QPrinter::HighResolution);
    const int dpi = same.logicalDpiY();
    QFont qt("DejaVu Sans");
    // 200 twips become pixels at the printer's vertical dpi, about 83 at 600 dpi, and each metric
    // is turned back into twips the same way.
    qt.setPixelSize(uilib::MulDiv(200, dpi, 1440));
    const QFontMetricsF there(qt, &same);
    auto twips = [&](double pixels) { return uilib::MulDiv(int(std::lround(pixels)), 1440, dpi); };
    EXPECT_EQ(font->ascent, twips(there.ascent()));
    EXPECT_EQ(font->descent, twips(there.descent()));
    EXPECT_EQ(font->maximumWidth, twips(there.maxWidth()));
    EXPECT_TRUE(font->actualFace.empty()) << "the face asked for is there";

    // Selected on the printer's port: the realised font itself.
    CSPort* port = printer->Port();
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->SelectFont(font, 0));
    EXPECT_EQ(port->SelectedFont(), font);
    EXPECT_TRUE(port->SelectFont(font, 90)) << "turned";
}

// Uses EXPECT so the helper can return a value; a missing control is reported with its id, and
// null is returned.
QWidget* Find(QWidget* dialog, int id)
{
    QWidget* control = uilib::FindControl(dialog, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

std::vector<std::pair<QString, int>> Papers(QWidget* dialog)
{
    // Each item's data is its paper code, so the list reads as pairs of name and code.
    auto* list = static_cast<QComboBox*>(Find(dialog, cs::control::PaperSize));
    std::vector<std::pair<QString, int>> items;
    for (int i = 0; i < list->count(); ++i)
        items.emplace_back(list->itemText(i), list->itemData(i).toInt());
    return items;
}

// Clicks 4 pixels from the left edge, at mid height, so the click lands inside even a narrow
// control.
void Click(QWidget* dialog, int id)
{
    QWidget* control = Find(dialog, id);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
}

TEST_F(Cups, PrintSetupWithNoPrinterOffersTheDisplaysPapers)
{
    cs::PrintSetupDialog dialog;
    dialog.show();
    auto* papers = static_cast<QComboBox*>(Find(&dialog, cs::control::PaperSize));
    // Opened without a printer, the dialog shows the default queue, so its A4, code 9, is chosen.
    EXPECT_EQ(papers->currentData().toInt(), 9) << "the default queue's A4";
    const auto queuePapers = Papers(&dialog);

    // With no printer, the printer's own controls are disabled, paper and orientation stay
    // enabled, and the list becomes the display's five papers, ordered by name, with their codes.
    Click(&dialog, cs::control::NoPrinter);
    ASSERT_TRUE(dialog.NoPrinter());
    for (int id : {cs::control::PrinterName, cs::control::Properties, cs::control::PaperSource})
        EXPECT_FALSE(Find(&dialog, id)->isEnabled()) << id;
    for (int id : {cs::control::PaperSize, cs::control::Portrait, cs::control::Landscape})
        EXPECT_TRUE(Find(&dialog, id)->isEnabled()) << id;
    EXPECT_EQ(Papers(&dialog), (std::vector<std::pair<QString, int>>{
                                   {"A4", 9}, {"A5", 11}, {"B5", 13}, {"Legal", 5}, {"Letter", 1}}));
    EXPECT_EQ(papers->currentData().toInt(), 9) << "the choice is kept";

    // A5 is chosen, then the dialog goes back to the queue and to no printer again: the queue's
    // list returns, and the A5 chosen under no printer is chosen again.
    papers->setCurrentIndex(papers->findData(11));
    Click(&dialog, cs::control::NoPrinter);
    EXPECT_FALSE(dialog.NoPrinter());
    EXPECT_TRUE(Find(&dialog, cs::control::PrinterName)->isEnabled());
    EXPECT_EQ(Papers(&dialog), queuePapers) << "the queue's papers again";
    Click(&dialog, cs::control::NoPrinter);
    EXPECT_EQ(papers->currentData().toInt(), 11) << "A5 chosen before stays chosen";

    auto* picture = static_cast<QLabel*>(Find(&dialog, cs::control::OrientationPicture));
    // The picture's iconId property follows the orientation buttons.
    EXPECT_EQ(picture->property("iconId").toInt(), cs::PortraitIcon);
    Click(&dialog, cs::control::Landscape);
    EXPECT_EQ(picture->property("iconId").toInt(), cs::LandscapeIcon) << "the picture follows";

    const std::unique_ptr<Printer> chosen = dialog.ChosenPrinter();
    ASSERT_NE(dynamic_cast<UnPrinter*>(chosen.get()), nullptr);
    // The table gives A5 as 8391 x 11907 twips; landscape swaps them.
    EXPECT_EQ(chosen->GetPageSize().x, 11907) << "A5 landscape";
    EXPECT_EQ(chosen->GetPageSize().y, 8391);

    Click(&dialog, cs::control::ResetToDefault);
    EXPECT_TRUE(dialog.ResetRequested());
    // Reset is posted, so Commands stays empty until the event loop runs.
    EXPECT_TRUE(dialog.Commands().empty()) << "posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Commands(), std::vector<int>{cs::ResetCommand});
}

TEST_F(Cups, ThePrintDialogKeepsCollationAndTheQueueChosen)
{
    // Opened on the Letter queue, the dialog preselects it. Collation and three copies set in the
    // dialog end up in the chosen printer's mode, with the driver name and Letter paper taken from
    // the queue.
    SpecificPrinter letter;
    letter.deviceName = u"TestLetter";
    cs::PrintDocumentDialog dialog(&letter);
    dialog.show();
    EXPECT_EQ(static_cast<QComboBox*>(Find(&dialog, cs::control::PrinterName))->currentText(), "TestLetter");
    Click(&dialog, cs::control::Collate);
    EXPECT_TRUE(dialog.Collate());
    static_cast<QSpinBox*>(Find(&dialog, cs::control::Copies))->setValue(3);
    const std::unique_ptr<Printer> chosen = dialog.ChosenPrinter();
    auto* named = dynamic_cast<SpecificPrinter*>(chosen.get());
    ASSERT_NE(named, nullptr);
    EXPECT_FALSE(named->IsDefaultPrinter());
    EXPECT_EQ(named->deviceName, u"TestLetter");
    EXPECT_EQ(named->driverName, u"Quarzel Test Printer");
    EXPECT_EQ((*named->devMode)->dmCopies, 3);
    EXPECT_EQ((*named->devMode)->dmCollate, 1);
    EXPECT_EQ((*named->devMode)->dmPaperSize, 1) << "the queue's own paper";
}

// A picture of the print-setup dialog with no printer, for looking at it. Only when
// TESMOCAD_SCREENSHOTS names a folder (under a real display, e.g. xvfb-run with
// QT_QPA_PLATFORM=xcb).
TEST_F(Cups, Screenshots)
{
    // Without a folder named in the environment variable, the test is skipped.
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    QDir().mkpath(target);
    cs::PrintSetupDialog setup;
    setup.show();
    Click(&setup, cs::control::NoPrinter);
    Click(&setup, cs::control::Landscape);
    // The short waits let each dialog lay itself out and paint before grab takes its picture.
    QTest::qWait(50);
    setup.grab().save(target + "/print_setup_no_printer.png");
    cs::PrintDocumentDialog print;
    print.show();
    QTest::qWait(50);
    print.grab().save(target + "/print_dialog.png");
}
} // namespace
