// The output device of a document: a named printer (SpecificPrinter), the print system's
// default printer at the time of use (DefaultPrinter), or no printer (UnPrinter, laid out
// on the display on a chosen paper). Each keeps a device mode and an output port, makes
// contexts over a QPrinter, reports its page and margins in twips and writes itself to an
// archive or a record writer.
//
// Contexts a printer makes draw on QPrinter objects the printer keeps: delete them
// (uilib::DeleteDC) before the printer.
#pragma once

#include "cs/cs_object.h"
#include "printing/cs_port.h"
#include "printing/dev_mode.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QPrinter;

class Printer : public CSObject
{
    CS_DECLARE_CLASS(Printer)
  public:
    static constexpr WORD Version = 1280;
    static constexpr uint16_t RecordType = 1792;

    Printer();
    ~Printer() override;

    virtual bool IsRealPrinter() const { return false; }
    virtual bool IsDefaultPrinter() const { return false; }
    virtual bool ResetDeviceContext(HDC dc, int copies, bool collate) { return false; }
    // Twips.
    virtual uilib::POINT GetPageSize();
    virtual bool GetMargins(LONG& left, LONG& top, LONG& right, LONG& bottom);
    virtual int GetMaxCopies() { return 1; }
    virtual bool SupportsCollate() const { return false; }
    virtual bool GetNames(std::u16string& driver, std::u16string& device, std::u16string& port,
                          std::optional<cs::DevMode>& mode)
    {
        return false;
    }
    virtual bool GetResolvedNames(std::u16string& device, std::u16string& driver, std::u16string& port,
                                  std::optional<cs::DevMode>& mode)
    {
        return false;
    }
    virtual bool IsBlackIcePrinter() { return false; }
    // A DEVNAMES block; none for a printer without names.
    virtual std::optional<std::vector<uint8_t>> GetDevNamesHandle() { return std::nullopt; }
    // The device mode as a client receives it (empty without one).
    std::vector<uint8_t> GetDevModeHandle() const;
    // A client's block, refused (false, nothing changed) unless it holds all the bytes its
    // header claims.
    bool SetDevModeHandle(std::span<const uint8_t> block);
    // Copies and normalises; none leaves none (false).
    bool SetDevMode(const cs::DevMode* mode);
    bool CreateInformationContext(HDC& dc) { return CreateContext(dc, false); }
    bool CreateOutputContext(HDC& dc) { return CreateContext(dc, true); }
    virtual bool CreateContext(HDC& dc, bool forOutput) { return false; }

    // The port over the printer's information context, made on first use; none when the
    // context cannot be made.
    CSPort* Port();

    cs::Code SerializeToArchive(CArchive& archive) override;
    cs::Code WriteRecord(CSRecordArchive& writer) override;

    std::optional<cs::DevMode> devMode;
    HDC context = 0;
    std::unique_ptr<CSPort> port;

  protected:
    // The QPrinter a context of this printer will draw on.
    QPrinter* KeepPrinter(std::unique_ptr<QPrinter> printer);
    cs::Code WriteRecords(CSRecordArchive& writer, uint16_t firstId, uint16_t lengthSize,
                          const std::u16string* names, uint16_t closingId);

  private:
    std::vector<std::unique_ptr<QPrinter>> printers_;
};

class SpecificPrinter : public Printer
{
    CS_DECLARE_CLASS(SpecificPrinter)
  public:
    bool IsRealPrinter() const override { return true; }
    bool ResetDeviceContext(HDC dc, int copies, bool collate) override;
    int GetMaxCopies() override;
    bool SupportsCollate() const override;
    bool GetNames(std::u16string& driver, std::u16string& device, std::u16string& port,
                  std::optional<cs::DevMode>& mode) override;
    bool GetResolvedNames(std::u16string& device, std::u16string& driver, std::u16string& port,
                          std::optional<cs::DevMode>& mode) override;
    bool IsBlackIcePrinter() override;
    std::optional<std::vector<uint8_t>> GetDevNamesHandle() override;
    bool CreateContext(HDC& dc, bool forOutput) override;

    virtual std::u16string GetDeviceName() { return deviceName; }
    virtual std::u16string GetPortName() { return portName; }
    virtual const cs::DevMode* GetDevMode() { return devMode ? &*devMode : nullptr; }
    virtual std::optional<cs::DevMode> CopyDevModeForDevice();

    cs::Code SerializeToArchive(CArchive& archive) override;
    cs::Code WriteRecord(CSRecordArchive& writer) override;
    // Names checked against the print system's "devices" entry.
    void Verify();

    std::u16string driverName;
    std::u16string spoolerDriverName;
    std::u16string deviceName;
    std::u16string portName;
    uint16_t isBlackIce = 0; // 0 not yet known, 1 yes, 2 no

  protected:
    cs::Code SerializeOwnPart(CArchive& archive, bool withNames);
    const std::u16string& SpoolerDriverName();
};

class DefaultPrinter : public SpecificPrinter
{
    CS_DECLARE_CLASS(DefaultPrinter)
  public:
    bool IsDefaultPrinter() const override { return true; }
    bool GetNames(std::u16string& driver, std::u16string& device, std::u16string& port,
                  std::optional<cs::DevMode>& mode) override;
    bool CreateContext(HDC& dc, bool forOutput) override;
    std::u16string GetDeviceName() override;
    std::u16string GetPortName() override;
    const cs::DevMode* GetDevMode() override;

    cs::Code SerializeToArchive(CArchive& archive) override;
    cs::Code WriteRecord(CSRecordArchive& writer) override;
    // The default printer's names and device mode read again; false without one.
    bool ReadDefault();

    std::optional<cs::DevMode> defaultMode;
};

class UnPrinter : public Printer
{
    CS_DECLARE_CLASS(UnPrinter)
  public:
    uilib::POINT GetPageSize() override;
    bool GetMargins(LONG& left, LONG& top, LONG& right, LONG& bottom) override;
    bool GetNames(std::u16string& driver, std::u16string& device, std::u16string& port,
                  std::optional<cs::DevMode>& mode) override;
    bool GetResolvedNames(std::u16string& device, std::u16string& driver, std::u16string& port,
                          std::optional<cs::DevMode>& mode) override;
    // The display's information context; no output context.
    bool CreateContext(HDC& dc, bool forOutput) override;
    cs::Code WriteRecord(CSRecordArchive& writer) override;
};

namespace cs
{
// The named queue's defaults with the fields of `settings` that its dmFields names (a
// user-defined paper becomes code 0 with its length and width); none when the print
// system does not know the queue.
std::optional<DevMode> GetDriverDevMode(const std::u16string& device, const DevMode& settings);
// The device mode applied to a QPrinter: orientation, paper, copies, collation, duplex and
// colour.
void ApplyDevMode(const DevMode& mode, QPrinter& printer);
} // namespace cs
