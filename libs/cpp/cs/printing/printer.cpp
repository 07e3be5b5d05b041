/*
 * Holds a document's output device as a device mode plus names, and turns it into archive data,
 * record data and Qt printer contexts. Mode fields go through one table, StoredOrder, so the
 * archive writer, the archive reader, the record writer and GetDriverDevMode use the same fields
 * in the same order. Printer holds the mode, the information context and the port made over it.
 * SpecificPrinter adds driver, device and port names and builds contexts on QPrinter objects it
 * keeps alive. DefaultPrinter fills its names and mode on demand from the "windows" profile entry,
 * and UnPrinter reports its page from its mode alone. A load replaces the mode only when it is
 * read whole, and SpecificPrinter then checks its names against the "devices" entry.
 */
#include "printing/printer.h"

#include "cs/cs_system.h"
#include "cs/print_system.h"
#include "printing/archive_checks.h"
#include "uilib/gdi/printer_device.h"

#include "com/utf.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstring>

namespace
{
// Factories passed to CS_IMPLEMENT_CLASS below, one for each of the four printer classes; each
// returns a new default-constructed object.
CObject* MakePrinter()
{
    return new Printer;
}
CObject* MakeSpecificPrinter()
{
    return new SpecificPrinter;
}
CObject* MakeDefaultPrinter()
{
    return new DefaultPrinter;
}
CObject* MakeUnPrinter()
{
    return new UnPrinter;
}

// The stored fields of a device mode in their order on an archive or a record.
struct StoredField {
    // The DM_ bit in dmFields that says whether the field is present.
    DWORD bit;
    // Member pointer to a SHORT field; values are cast to and from WORD when written or read.
    SHORT cs::DEVMODEW::*field;
};
// Order matters: WriteModeToArchive, ReadModeFromArchive, WriteRecords and GetDriverDevMode all
// walk this array, so reordering or inserting an entry changes the stored layout that readers
// expect.
constexpr StoredField StoredOrder[] = {
    {cs::DM_ORIENTATION, &cs::DEVMODEW::dmOrientation},
    {cs::DM_PAPERSIZE, &cs::DEVMODEW::dmPaperSize},
    {cs::DM_PAPERLENGTH, &cs::DEVMODEW::dmPaperLength},
    {cs::DM_PAPERWIDTH, &cs::DEVMODEW::dmPaperWidth},
    {cs::DM_SCALE, &cs::DEVMODEW::dmScale},
    {cs::DM_COPIES, &cs::DEVMODEW::dmCopies},
    {cs::DM_DEFAULTSOURCE, &cs::DEVMODEW::dmDefaultSource},
    {cs::DM_PRINTQUALITY, &cs::DEVMODEW::dmPrintQuality},
    {cs::DM_COLOR, &cs::DEVMODEW::dmColor},
    {cs::DM_DUPLEX, &cs::DEVMODEW::dmDuplex},
    {cs::DM_YRESOLUTION, &cs::DEVMODEW::dmYResolution},
    {cs::DM_TTOPTION, &cs::DEVMODEW::dmTTOption},
    {cs::DM_COLLATE, &cs::DEVMODEW::dmCollate},
};
// Later fields an archive may carry, read and not kept.
constexpr DWORD IgnoredFieldBits = 0x7F800000; // bits 23 to 30

// Where the print system says a device mode came from: the bytes after DEVMODEW that mark a
// mode as the driver's own (one the print system filled in).
constexpr char DriverMark[4] = {'C', 'U', 'P', 'S'};

// Reads the fixed 32-character form name up to its first null; a name with no null yields all 32
// characters.
std::u16string FormName(const cs::DEVMODEW& mode)
{
    std::u16string name(mode.dmFormName, 32);
    return name.substr(0, name.find(u'\0'));
}

// The whole array is cleared first and at most 31 characters are copied, so the stored name always
// ends in a null; a 40-character name keeps only its first 31.
void SetFormName(cs::DEVMODEW& mode, const std::u16string& name)
{
    std::fill(std::begin(mode.dmFormName), std::end(mode.dmFormName), 0);
    std::copy_n(name.data(), std::min<size_t>(name.size(), 31), mode.dmFormName);
}

// Writes dmFields, then one word for each present field in StoredOrder order, then the form name
// when DM_FORMNAME is set; the first failing write's code is returned and the rest is skipped.
cs::Code WriteModeToArchive(CArchive& archive, const cs::DEVMODEW& mode)
{
    // Only bits in cs::StoredFields are written, so the reader sees exactly the fields that
    // follow.
    const DWORD fields = mode.dmFields & cs::StoredFields;
    if (const cs::Code code = cs::WriteDWord(archive, fields))
        return code;
    for (const StoredField& stored : StoredOrder)
        if (fields & stored.bit)
            if (const cs::Code code = cs::WriteWord(archive, WORD(mode.*stored.field)))
                return code;
    if (fields & cs::DM_FORMNAME)
        return cs::WriteString(archive, FormName(mode));
    return cs::Success;
}

// The reverse of WriteModeToArchive, which also accepts bits 23 to 30: each of those bits is
// followed by a DWORD that is read and dropped so later data stays aligned. Any read failure
// returns at once and leaves mode partly filled.
cs::Code ReadModeFromArchive(CArchive& archive, cs::DevMode& mode)
{
    DWORD fields = 0;
    if (const cs::Code code = cs::ReadDWord(archive, fields))
        return code;
    for (const StoredField& stored : StoredOrder)
        if (fields & stored.bit) {
            WORD value = 0;
            if (const cs::Code code = cs::ReadWord(archive, value))
                return code;
            (*mode).*stored.field = SHORT(value);
        }
    if (fields & cs::DM_FORMNAME) {
        std::u16string name;
        if (const cs::Code code = cs::ReadString(archive, name))
            return code;
        SetFormName(*mode, name);
    }
    // The dropped DWORDs come after the form name in rising bit order; IgnoredFieldBits covers
    // exactly these eight bits.
    for (int bit = 23; bit <= 30; ++bit)
        if (fields & (DWORD(1) << bit)) {
            DWORD ignored = 0;
            if (const cs::Code code = cs::ReadDWord(archive, ignored))
                return code;
        }
    // Those bits are cleared so the kept mode claims no field it does not hold.
    mode->dmFields = fields & ~IgnoredFieldBits;
    cs::NormalisePaper(*mode);
    return cs::Success;
}

// 2 maps to long side and 3 to short side; any other value, including 1, maps to no duplex.
QPrinter::DuplexMode DuplexOf(SHORT duplex)
{
    switch (duplex) {
    case 2:
        return QPrinter::DuplexLongSide;
    case 3:
        return QPrinter::DuplexShortSide;
    default:
        return QPrinter::DuplexNone;
    }
}

// Folds ASCII case only: just A to Z are lowered, so letters outside that range must match
// exactly.
bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

QString Q(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}
} // namespace

CS_IMPLEMENT_CLASS(Printer, CSObject, MakePrinter)
CS_IMPLEMENT_CLASS(SpecificPrinter, Printer, MakeSpecificPrinter)
CS_IMPLEMENT_CLASS(DefaultPrinter, SpecificPrinter, MakeDefaultPrinter)
CS_IMPLEMENT_CLASS(UnPrinter, Printer, MakeUnPrinter)

namespace cs
{
// A fresh DevMode is grown by the four DriverMark bytes, with dmDriverExtra set to 4.
// CreateContext and DefaultPrinter::GetDevMode test dmDriverExtra to tell a driver mode from a
// plain one. Defaults then come from QPrinterInfo, fields that settings names are copied over, and
// copies are clamped to the queue's limit.
std::optional<DevMode> GetDriverDevMode(const std::u16string& device, const DevMode& settings)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(Q(device));
    if (info.isNull())
        return std::nullopt;
    DevMode mode;
    {
        // The block is rebuilt through its bytes so that the mark sits right after the DEVMODEW
        // and dmDriverExtra counts it.
        std::vector<uint8_t> bytes = mode.Bytes();
        bytes.insert(bytes.end(), std::begin(DriverMark), std::end(DriverMark));
        reinterpret_cast<DEVMODEW*>(bytes.data())->dmDriverExtra = sizeof DriverMark;
        mode = *DevMode::FromBytes(bytes);
    }
    // At most 31 characters are copied, so a 40-character queue name is cut to its first 31.
    std::copy_n(device.data(), std::min<size_t>(device.size(), 31), mode->dmDeviceName);
    mode->dmSpecVersion = DM_SPECVERSION;
    mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_COLLATE | DM_DUPLEX | DM_COLOR;
    mode->dmOrientation = DMORIENT_PORTRAIT;
    const int paper = info.defaultPageSize().windowsId();
    // A default size with no positive code falls back to code 9.
    mode->dmPaperSize = SHORT(paper > 0 ? paper : 9);
    mode->dmScale = 100;
    mode->dmCopies = 1;
    mode->dmCollate = 0;
    // Qt's default duplex becomes 2 for long side, 3 for short side and 1 otherwise, the inverse
    // of DuplexOf.
    mode->dmDuplex = info.defaultDuplexMode() == QPrinter::DuplexLongSide    ? 2
                     : info.defaultDuplexMode() == QPrinter::DuplexShortSide ? 3
                                                                             : 1;
    // 2 when the queue defaults to colour, 1 otherwise; ApplyDevMode treats only 2 as colour.
    mode->dmColor = info.defaultColorMode() == QPrinter::Color ? 2 : 1;
    mode->dmPrintQuality = DMRES_HIGH;

    // The settings' fields the driver's mode has room for.
    const DWORD wanted = settings->dmFields;
    // room is the dmSize of the driver mode's header; a settings field whose offset plus size goes
    // past it is skipped, so a smaller dmSize drops the later fields.
    const WORD room = mode->dmSize;
    auto fits = [&](size_t offset, size_t size) { return offset + size <= room; };
    // take copies one field only when settings names its bit and the field fits; the offset is
    // measured within settings' own DEVMODEW, which has the same layout.
    auto take = [&](DWORD bit, auto DEVMODEW::*field) {
        if ((wanted & bit) && fits(size_t(reinterpret_cast<const char*>(&((*settings).*field)) -
                                          reinterpret_cast<const char*>(&*settings)),
                                   sizeof((*settings).*field))) {
            (*mode).*field = (*settings).*field;
            mode->dmFields |= bit;
        }
    };
    for (const StoredField& stored : StoredOrder)
        take(stored.bit, stored.field);
    // The form name is copied without the size check.
    if (wanted & DM_FORMNAME) {
        SetFormName(*mode, FormName(*settings));
        mode->dmFields |= DM_FORMNAME;
    }
    // These four fields are copied here, but they are not in StoredOrder, so archives and records
    // never carry them.
    take(DM_ICMMETHOD, &DEVMODEW::dmICMMethod);
    take(DM_ICMINTENT, &DEVMODEW::dmICMIntent);
    take(DM_MEDIATYPE, &DEVMODEW::dmMediaType);
    take(DM_DITHERTYPE, &DEVMODEW::dmDitherType);
    // A user-defined paper becomes code 0 and claims length and width. Their values are whatever
    // take copied above, or the defaults when settings did not name those bits.
    if ((wanted & DM_PAPERSIZE) && settings->dmPaperSize == DMPAPER_USER) {
        mode->dmPaperSize = 0;
        mode->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
    // The queue's limits.
    const int most = QueueMaxCopies(device);
    if (most > 0 && mode->dmCopies > most)
        mode->dmCopies = SHORT(most);
    if (mode->dmCopies < 1)
        mode->dmCopies = 1;
    return mode;
}

// Applies only fields whose bit is set. A positive paper code wins, and a code that gives an
// invalid size leaves the page unchanged. Code 0, which GetDriverDevMode sets for a user paper,
// falls through to length and width in tenths of a millimetre: 2100 by 2970 gives a 210 by 297 mm
// page.
void ApplyDevMode(const DevMode& mode, QPrinter& printer)
{
    const DWORD fields = mode->dmFields;
    if (fields & DM_PAPERSIZE && mode->dmPaperSize > 0) {
        const QPageSize size(QPageSize::id(mode->dmPaperSize));
        if (size.isValid())
            printer.setPageSize(size);
    } else if ((fields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH) &&
               mode->dmPaperLength > 0 && mode->dmPaperWidth > 0) {
        printer.setPageSize(
            QPageSize(QSizeF(mode->dmPaperWidth / 10.0, mode->dmPaperLength / 10.0), QPageSize::Millimeter));
    }
    if (fields & DM_ORIENTATION)
        printer.setPageOrientation(mode->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
    if (fields & DM_COPIES)
        printer.setCopyCount(std::max<int>(1, mode->dmCopies));
    if (fields & DM_COLLATE)
        printer.setCollateCopies(mode->dmCollate != 0);
    if (fields & DM_DUPLEX)
        printer.setDuplex(DuplexOf(mode->dmDuplex));
    if (fields & DM_COLOR)
        printer.setColorMode(mode->dmColor == 2 ? QPrinter::Color : QPrinter::GrayScale);
}
} // namespace cs

// Printer

Printer::Printer() = default;

// The port is destroyed while the context it was made over still exists; the context is deleted
// only after that.
Printer::~Printer()
{
    port.reset(); // tells its dependants first
    if (context)
        uilib::DeleteDC(context);
}

// Kept until the printer is destroyed, so contexts drawing on it stay valid; nothing is removed
// earlier, so every context made adds one entry.
QPrinter* Printer::KeepPrinter(std::unique_ptr<QPrinter> printer)
{
    printers_.push_back(std::move(printer));
    return printers_.back().get();
}

// Made lazily: the information context is created only if none exists. On failure null is returned
// and port stays unset, so the next call tries again.
CSPort* Printer::Port()
{
    if (port)
        return port.get();
    if (!context && !CreateInformationContext(context))
        return nullptr;
    port = std::make_unique<CSPort>(context);
    port->isPrinterPort = 1;
    return port.get();
}

uilib::POINT Printer::GetPageSize()
{
    CSPort* p = Port();
    // Without a port, the size comes from a default-constructed CSPort.
    return p ? p->PhysicalPageSize() : CSPort().PhysicalPageSize();
}

// Left and top are the printable offset; right and bottom are the paper left over. An area that
// overruns the paper is trimmed first: page width 12000, offset 600 and printable width 11800
// trims the printable width to 11400, giving left 600 and right 0.
bool Printer::GetMargins(LONG& left, LONG& top, LONG& right, LONG& bottom)
{
    CSPort* p = Port();
    CSPort none;
    const CSPort& used = p ? *p : none;
    const uilib::POINT page = used.PhysicalPageSize();
    uilib::POINT size = used.PrintableSize();
    uilib::POINT offset = used.PrintableOffset();
    // Negative offsets count as 0.
    offset.x = std::max<LONG>(0, offset.x);
    offset.y = std::max<LONG>(0, offset.y);
    auto fit = [](LONG paper, LONG& at, LONG& printable) {
        if (paper < at + printable) {
            // An offset at or past the paper edge resets to 0, and the printable part then spans
            // the whole paper.
            if (at >= paper)
                at = 0;
            printable = paper - at;
        }
    };
    fit(page.x, offset.x, size.x);
    fit(page.y, offset.y, size.y);
    if (page.x < offset.x + size.x || page.y < offset.y + size.y)
        return false;
    left = offset.x;
    top = offset.y;
    right = page.x - size.x - offset.x;
    bottom = page.y - size.y - offset.y;
    return true;
}

std::vector<uint8_t> Printer::GetDevModeHandle() const
{
    // Empty when there is no mode.
    return devMode ? devMode->Bytes() : std::vector<uint8_t>();
}

bool Printer::SetDevModeHandle(std::span<const uint8_t> block)
{
    // A block that FromBytes rejects returns here, before SetDevMode, which clears the current
    // mode first.
    const std::optional<cs::DevMode> mode = cs::DevMode::FromBytes(block);
    if (!mode)
        return false;
    return SetDevMode(&*mode);
}

bool Printer::SetDevMode(const cs::DevMode* mode)
{
    // The old mode is dropped before the null check, so a null argument clears it; a given mode is
    // copied and then normalised in place.
    devMode.reset();
    if (!mode)
        return false;
    devMode = *mode;
    cs::NormaliseSettings(**devMode);
    return true;
}

cs::Code Printer::SerializeToArchive(CArchive& archive)
{
    // Stored as Version, a presence word (1 or 0), then the mode's fields.
    if (archive.IsStoring()) {
        if (const cs::Code code = cs::WriteWord(archive, Version))
            return code;
        if (const cs::Code code = cs::WriteWord(archive, devMode ? 1 : 0))
            return code;
        return devMode ? WriteModeToArchive(archive, **devMode) : cs::Success;
    }
    // On load the mode is read into a local, so any failure leaves devMode untouched; a flag other
    // than 1 loads as no mode.
    WORD flag = 0;
    if (const cs::Code code = cs::ReadVersion(archive, Version))
        return code;
    if (const cs::Code code = cs::ReadWord(archive, flag))
        return code;
    // The mode is replaced only once it has been read whole.
    std::optional<cs::DevMode> read;
    if (flag == 1) {
        cs::DevMode mode;
        if (const cs::Code code = ReadModeFromArchive(archive, mode))
            return code;
        read = mode;
    }
    devMode = read;
    return cs::Success;
}

// Writes an opening record firstId with the presence word and, when names is given, three texts.
// With a mode it then writes record 7, holding the archive's fields big-endian and without the
// dropped bits. An empty closing record closingId ends the sequence.
cs::Code Printer::WriteRecords(CSRecordArchive& writer, uint16_t firstId, uint16_t lengthSize,
                               const std::u16string* names, uint16_t closingId)
{
    if (const cs::Code code = writer.BeginRecord(firstId, RecordType, lengthSize))
        return code;
    if (const cs::Code code = writer.WriteWordBE(devMode ? 1 : 0))
        return code;
    // When given, names must point to at least three strings.
    if (names)
        for (int i = 0; i < 3; ++i)
            if (const cs::Code code = writer.WriteText(names[i].c_str()))
                return code;
    if (const cs::Code code = writer.EndRecord())
        return code;
    if (devMode) {
        const cs::DEVMODEW& mode = **devMode;
        const DWORD fields = mode.dmFields & cs::StoredFields;
        if (const cs::Code code = writer.BeginRecord(7, RecordType, 2))
            return code;
        if (const cs::Code code = writer.WriteDWordBE(fields))
            return code;
        for (const StoredField& stored : StoredOrder)
            if (fields & stored.bit)
                if (const cs::Code code = writer.WriteWordBE(WORD(mode.*stored.field)))
                    return code;
        if (fields & cs::DM_FORMNAME)
            if (const cs::Code code = writer.WriteText(FormName(mode).c_str()))
                return code;
        if (const cs::Code code = writer.EndRecord())
            return code;
    }
    if (const cs::Code code = writer.BeginRecord(closingId, RecordType, 0))
        return code;
    return writer.EndRecord();
}

cs::Code Printer::WriteRecord(CSRecordArchive&)
{
    // A plain Printer writes no records.
    return cs::Success;
}

// SpecificPrinter

bool SpecificPrinter::ResetDeviceContext(HDC dc, int copies, bool collate)
{
    // Resets an existing context to a device copy of this printer's mode. A copies value of 1 or
    // less keeps the mode's own count.
    std::optional<cs::DevMode> mode = CopyDevModeForDevice();
    if (!mode)
        return false;
    if (copies > 1) {
        (*mode)->dmFields |= cs::DM_COPIES;
        (*mode)->dmCopies = SHORT(copies);
    }
    // Collation is set only when the stored devMode names DM_COLLATE; SupportsCollate looks at
    // devMode, not at this copy.
    if (SupportsCollate())
        (*mode)->dmCollate = collate ? 1 : 0;
    // A scratch QPrinter is used only to turn the mode into a page layout.
    QPrinter layout;
    cs::ApplyDevMode(*mode, layout);
    // The mode's copy count is passed only when DM_COPIES is set; otherwise 1 is passed.
    return uilib::ResetDC(dc, layout.pageLayout(), (*mode)->dmFields & cs::DM_COPIES ? (*mode)->dmCopies : 1,
                          SupportsCollate() && (*mode)->dmCollate != 0);
}

int SpecificPrinter::GetMaxCopies()
{
    // At least 1, even when the queue reports a limit of zero or less.
    return std::max(1, cs::QueueMaxCopies(GetDeviceName()));
}

bool SpecificPrinter::SupportsCollate() const
{
    return devMode && ((*devMode)->dmFields & cs::DM_COLLATE);
}

bool SpecificPrinter::GetNames(std::u16string& driver, std::u16string& device, std::u16string& port,
                               std::optional<cs::DevMode>& mode)
{
    // Reports the stored names as they are, without Verify or any lookup.
    driver = driverName;
    device = deviceName;
    port = portName;
    mode = devMode;
    return true;
}

const std::u16string& SpecificPrinter::SpoolerDriverName()
{
    // Found by exact match on the queue name; when several queues match, the last one wins. An
    // empty result is not cached, so a printer with no match searches again on each call.
    if (spoolerDriverName.empty()) {
        const std::u16string name = GetDeviceName();
        for (const cs::PrintQueue& queue : cs::PrintQueues())
            if (queue.name == name)
                spoolerDriverName = queue.driver;
    }
    return spoolerDriverName;
}

bool SpecificPrinter::GetResolvedNames(std::u16string& device, std::u16string& driver, std::u16string& port,
                                       std::optional<cs::DevMode>& mode)
{
    // Unlike GetNames, this goes through the virtual getters, so a DefaultPrinter reports its
    // current default; it fails only when there is no device name.
    device = GetDeviceName();
    if (device.empty())
        return false;
    driver = SpoolerDriverName();
    port = GetPortName();
    const cs::DevMode* own = GetDevMode();
    mode = own ? std::optional<cs::DevMode>(*own) : std::nullopt;
    return true;
}

bool SpecificPrinter::IsBlackIcePrinter()
{
    // The first call compares the spooler driver name, ignoring ASCII case, and caches 1 or 2.
    if (isBlackIce == 0)
        isBlackIce = EqualIgnoringCase(SpoolerDriverName(), u"Black Ice Printer Driver") ? 1 : 2;
    return isBlackIce == 1;
}

std::optional<std::vector<uint8_t>> SpecificPrinter::GetDevNamesHandle()
{
    // Device and port come from the virtual getters, while the driver is driverName as stored, not
    // the spooler's name.
    const std::u16string device = GetDeviceName();
    const std::u16string port = GetPortName();
    const std::u16string& driver = driverName;
    // Four 16-bit offsets (in characters), then the three texts, each with its null.
    std::vector<char16_t> block(4 + driver.size() + 1 + device.size() + 1 + port.size() + 1, 0);
    // Offsets count characters from the block's start. With driver "abc" and device "P1", the
    // driver starts at 4 with its null at 7, the device at 3+5=8 and the port at 3+2+6=11.
    block[0] = 4;
    block[1] = char16_t(driver.size() + 5);
    block[2] = char16_t(driver.size() + device.size() + 6);
    block[3] = IsDefaultPrinter() ? 1 : 0;
    std::copy(driver.begin(), driver.end(), block.begin() + block[0]);
    std::copy(device.begin(), device.end(), block.begin() + block[1]);
    std::copy(port.begin(), port.end(), block.begin() + block[2]);
    // The 16-bit units are copied in host byte order.
    std::vector<uint8_t> bytes(block.size() * 2);
    std::memcpy(bytes.data(), block.data(), bytes.size());
    return bytes;
}

std::optional<cs::DevMode> SpecificPrinter::CopyDevModeForDevice()
{
    // None without a mode; otherwise the mode as cs::CopyForDevice returns it.
    const cs::DevMode* mode = GetDevMode();
    if (!mode)
        return std::nullopt;
    return cs::CopyForDevice(*mode);
}

bool SpecificPrinter::CreateContext(HDC& dc, bool forOutput)
{
    // A mode without driver bytes is first replaced by the queue's driver mode built from it; if
    // the queue is unknown, the mode stays as it was.
    if (deviceName.empty())
        return false;
    if (devMode && (*devMode)->dmDriverExtra == 0)
        if (std::optional<cs::DevMode> driver = cs::GetDriverDevMode(deviceName, *devMode))
            devMode = std::move(driver);
    const QPrinterInfo info = QPrinterInfo::printerInfo(Q(deviceName));
    if (info.isNull())
        return false;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (const std::optional<cs::DevMode> mode = CopyDevModeForDevice()) {
        // A context is made for one copy; copies are the job's business.
        cs::DevMode single = *mode;
        single->dmCopies = 1;
        cs::ApplyDevMode(single, *printer);
    }
    // The QPrinter is kept only once the context exists, so on failure it is freed here.
    const HDC made = uilib::CreatePrinterDC(printer.get(), forOutput);
    if (!made)
        return false;
    KeepPrinter(std::move(printer));
    dc = made;
    return true;
}

// The base Printer part comes first, then this class's Version, then the three names when
// withNames is set. On load the names go into locals and are assigned only after all three are
// read.
cs::Code SpecificPrinter::SerializeOwnPart(CArchive& archive, bool withNames)
{
    // A load refused part way leaves the printer as it was: its mode back, its names unread.
    const std::optional<cs::DevMode> modeBefore = archive.IsLoading() ? devMode : std::nullopt;
    // On loading, refused restores the mode held before; on storing it only returns the code.
    const auto refused = [&](cs::Code code) {
        if (archive.IsLoading())
            devMode = modeBefore;
        return code;
    };
    // The qualified call skips this class's own override, which would call SerializeOwnPart again
    // and never end.
    if (const cs::Code code = Printer::SerializeToArchive(archive))
        return refused(code);
    if (archive.IsStoring()) {
        if (const cs::Code code = cs::WriteWord(archive, Version))
            return code;
        if (withNames)
            for (const std::u16string* name : {&driverName, &deviceName, &portName})
                if (const cs::Code code = cs::WriteString(archive, *name))
                    return code;
        return cs::Success;
    }
    if (const cs::Code code = cs::ReadVersion(archive, Version))
        return refused(code);
    if (withNames) {
        std::u16string names[3];
        for (std::u16string& name : names)
            if (const cs::Code code = cs::ReadString(archive, name))
                return refused(code);
        driverName = std::move(names[0]);
        deviceName = std::move(names[1]);
        portName = std::move(names[2]);
    }
    return cs::Success;
}

cs::Code SpecificPrinter::SerializeToArchive(CArchive& archive)
{
    if (const cs::Code code = SerializeOwnPart(archive, true))
        return code;
    // Verify runs only after a complete load.
    if (archive.IsLoading())
        Verify();
    return cs::Success;
}

void SpecificPrinter::Verify()
{
    // An empty device name, or an entry that splits into fewer than two parts, clears all three
    // names. Otherwise the driver becomes the first part, and the port is kept if it matches any
    // later part ignoring ASCII case: parts {drv, P1, P2} keep port "p2". A port that matches none
    // becomes the first port part.
    const std::u16string entry = cs::GetProfileText(u"devices", deviceName.c_str(), u"");
    const std::vector<std::u16string> parts = cs::SplitDevicesEntry(entry);
    if (deviceName.empty() || parts.size() < 2) {
        driverName.clear();
        deviceName.clear();
        portName.clear();
        return;
    }
    driverName = parts[0];
    for (size_t i = 1; i < parts.size(); ++i)
        if (EqualIgnoringCase(parts[i], portName))
            return;
    portName = parts[1];
}

cs::Code SpecificPrinter::WriteRecord(CSRecordArchive& writer)
{
    // Passed in driver, device, port order, matching WriteRecords' three texts, with ids 3 and 4.
    const std::u16string names[3] = {driverName, deviceName, portName};
    return WriteRecords(writer, 3, 2, names, 4);
}

// DefaultPrinter

bool DefaultPrinter::ReadDefault()
{
    // Reads the "device" key of the "windows" section. On success the names are replaced, and the
    // cached spooler driver and driver test are reset so they are worked out again. defaultMode is
    // rebuilt from the queue's defaults alone and becomes none if the queue is unknown.
    const std::optional<cs::DeviceNames> names =
        cs::ParseDeviceEntry(cs::GetProfileText(u"windows", u"device", u""));
    if (!names)
        return false;
    deviceName = names->device;
    driverName = names->driver;
    portName = names->port;
    spoolerDriverName.clear();
    isBlackIce = 0;
    defaultMode = cs::GetDriverDevMode(deviceName, cs::DevMode());
    return true;
}

std::u16string DefaultPrinter::GetDeviceName()
{
    // A failed read leaves the name empty, so every later call reads again.
    if (deviceName.empty())
        ReadDefault();
    return deviceName;
}

std::u16string DefaultPrinter::GetPortName()
{
    if (portName.empty())
        ReadDefault();
    return portName;
}

const cs::DevMode* DefaultPrinter::GetDevMode()
{
    // A stored mode counts only if it carries driver bytes, as it does after CreateContext;
    // otherwise the default mode is used, read on demand.
    if (devMode && (*devMode)->dmDriverExtra != 0)
        return &*devMode;
    if (!defaultMode)
        ReadDefault();
    return defaultMode ? &*defaultMode : nullptr;
}

bool DefaultPrinter::GetNames(std::u16string&, std::u16string&, std::u16string&,
                              std::optional<cs::DevMode>& mode)
{
    // Only the mode is reported; the three name outputs are left untouched.
    mode = devMode;
    return true;
}

bool DefaultPrinter::CreateContext(HDC& dc, bool forOutput)
{
    // The default is read only when no name is known yet; the context is then built as for a named
    // printer.
    if (deviceName.empty() && !ReadDefault())
        return false;
    return SpecificPrinter::CreateContext(dc, forOutput);
}

cs::Code DefaultPrinter::SerializeToArchive(CArchive& archive)
{
    // No names are stored for a default printer. After a mode is loaded, ReadDefault refreshes the
    // names and defaultMode next to it.
    if (const cs::Code code = SerializeOwnPart(archive, false))
        return code;
    if (archive.IsLoading() && devMode)
        ReadDefault();
    return cs::Success;
}

cs::Code DefaultPrinter::WriteRecord(CSRecordArchive& writer)
{
    // Ids 1 and 2, with no names.
    return WriteRecords(writer, 1, 1, nullptr, 2);
}

// UnPrinter

uilib::POINT UnPrinter::GetPageSize()
{
    // The fixed page of 12240 by 15840 twips is the answer without a mode and the starting point
    // with one.
    if (!devMode)
        return {12240, 15840};
    const cs::DEVMODEW& mode = **devMode;
    uilib::POINT size{12240, 15840};
    if (mode.dmFields & cs::DM_PAPERSIZE)
        if (const std::optional<cs::PaperSize> paper = cs::PaperSizeOf(mode.dmPaperSize))
            size = {paper->width, paper->height};
    // Width and length in tenths of a millimetre override the paper code's size: 2100 gives
    // 2100*567/100 = 11907 twips.
    if (mode.dmFields & cs::DM_PAPERWIDTH)
        size.x = mode.dmPaperWidth * 567 / 100;
    if (mode.dmFields & cs::DM_PAPERLENGTH)
        size.y = mode.dmPaperLength * 567 / 100;
    // Landscape swaps width and height after all the overrides.
    if ((mode.dmFields & cs::DM_ORIENTATION) && mode.dmOrientation == cs::DMORIENT_LANDSCAPE)
        std::swap(size.x, size.y);
    return size;
}

bool UnPrinter::GetMargins(LONG& left, LONG& top, LONG& right, LONG& bottom)
{
    // The whole page is used, so every margin is 0 and the call always succeeds.
    left = top = right = bottom = 0;
    return true;
}

bool UnPrinter::GetNames(std::u16string& driver, std::u16string& device, std::u16string& port,
                         std::optional<cs::DevMode>& mode)
{
    // "DISPLAY" with empty device and port, the same as GetResolvedNames.
    driver = u"DISPLAY";
    device.clear();
    port.clear();
    mode = devMode;
    return true;
}

bool UnPrinter::GetResolvedNames(std::u16string& device, std::u16string& driver, std::u16string& port,
                                 std::optional<cs::DevMode>& mode)
{
    device.clear();
    driver = u"DISPLAY";
    port.clear();
    // Without a mode, a portrait mode with paper code 1 is made on each call; devMode itself stays
    // unset.
    if (devMode) {
        mode = devMode;
    } else {
        cs::DevMode letter;
        letter->dmFields = cs::DM_ORIENTATION | cs::DM_PAPERSIZE;
        letter->dmOrientation = cs::DMORIENT_PORTRAIT;
        letter->dmPaperSize = 1;
        mode = letter;
    }
    return true;
}

bool UnPrinter::CreateContext(HDC& dc, bool forOutput)
{
    // Output contexts are refused; the information context is the display's, from GetDC with no
    // window.
    if (forOutput)
        return false;
    dc = uilib::GetDC(nullptr);
    return dc != 0;
}

cs::Code UnPrinter::WriteRecord(CSRecordArchive& writer)
{
    // Ids 5 and 6, with no names.
    return WriteRecords(writer, 5, 1, nullptr, 6);
}
