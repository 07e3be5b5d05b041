// The print system's queues as the library reads them: the default printer's "device"
// entry ("name,driver,port") and a queue's "devices" entry ("driver,port"), from CUPS.
// The driver is the queue's make and model, the port its device URI.
//
// Queue names may hold commas and drivers are free text, so a part that holds a comma or
// a double quote, or starts with a space, is written in double quotes with its own double
// quotes doubled ("a,b" becomes "\"a,b\""); every other part is written as it is, so
// entries of plain names read as they always did.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cs
{
struct PrintQueue {
    std::u16string name;
    std::u16string driver;
    std::u16string port;
    bool isDefault = false;
};

// The queues of the print server CUPS is set to use (CUPS_SERVER, the client configuration).
std::vector<PrintQueue> PrintQueues();
// "name,driver,port" of the default queue; none without one.
std::optional<std::u16string> DefaultDeviceEntry();
// "driver,port" of the named queue; none when it is not listed.
std::optional<std::u16string> DevicesEntry(const std::u16string& name);
// The most copies the queue prints of a document; -1 when it does not say.
int QueueMaxCopies(const std::u16string& name);

struct DeviceNames {
    std::u16string device;
    std::u16string driver;
    std::u16string port;
};
// The entries as the queues give them, each part quoted where it must be.
std::u16string DeviceEntryText(const std::u16string& device, const std::u16string& driver,
                               const std::u16string& port);
std::u16string DevicesEntryText(const std::u16string& driver, const std::u16string& port);

// A "device" entry: the three parts separated by commas, each without its leading spaces
// (a quoted part as it was written); an unquoted port is the rest, commas and all. None
// unless all three are there.
std::optional<DeviceNames> ParseDeviceEntry(const std::u16string& entry);
// A "devices" entry split at its commas (not those inside quotes), leading spaces
// skipped, empty parts dropped.
std::vector<std::u16string> SplitDevicesEntry(const std::u16string& entry);
} // namespace cs
