// The print system's queues as the library reads them: the default printer's "device"
// entry ("name,driver,port") and a queue's "devices" entry ("driver,port"), from CUPS.
// The driver is the queue's make and model, the port its device URI.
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
// A "device" entry: the three parts separated by commas, each without its leading spaces;
// none unless all three are there.
std::optional<DeviceNames> ParseDeviceEntry(const std::u16string& entry);
// A "devices" entry split at its commas, leading spaces skipped, empty parts dropped.
std::vector<std::u16string> SplitDevicesEntry(const std::u16string& entry);
} // namespace cs
