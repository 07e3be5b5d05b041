#include "print_system.h"

#include "com/utf.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace cs
{
namespace
{
std::u16string Option(const cups_dest_t& dest, const char* name)
{
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? com::ToUtf16(value) : std::u16string();
}

std::u16string SkipSpaces(const std::u16string& text, size_t& at)
{
    while (at < text.size() && text[at] == u' ')
        ++at;
    const size_t comma = text.find(u',', at);
    std::u16string part = text.substr(at, comma == std::u16string::npos ? std::u16string::npos : comma - at);
    at = comma == std::u16string::npos ? text.size() + 1 : comma + 1;
    return part;
}

struct Dests {
    cups_dest_t* list = nullptr;
    int count = 0;
    Dests() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list); }
    ~Dests() { cupsFreeDests(count, list); }
    Dests(const Dests&) = delete;
    Dests& operator=(const Dests&) = delete;
};
} // namespace

std::vector<PrintQueue> PrintQueues()
{
    Dests dests;
    std::vector<PrintQueue> queues;
    for (int i = 0; i < dests.count; ++i) {
        const cups_dest_t& dest = dests.list[i];
        if (dest.instance)
            continue;
        queues.push_back({com::ToUtf16(dest.name), Option(dest, "printer-make-and-model"), Option(dest, "device-uri"),
                          dest.is_default != 0});
    }
    return queues;
}

std::optional<std::u16string> DefaultDeviceEntry()
{
    for (const PrintQueue& queue : PrintQueues())
        if (queue.isDefault)
            return queue.name + u"," + queue.driver + u"," + queue.port;
    return std::nullopt;
}

std::optional<std::u16string> DevicesEntry(const std::u16string& name)
{
    for (const PrintQueue& queue : PrintQueues())
        if (queue.name == name)
            return queue.driver + u"," + queue.port;
    return std::nullopt;
}

int QueueMaxCopies(const std::u16string& name)
{
    const std::string queue = com::ToUtf8(name);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!dest)
        return -1;
    int most = -1;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* copies = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_COPIES)) {
            int upper = 0;
            if (ippGetValueTag(copies) == IPP_TAG_RANGE && ippGetRange(copies, 0, &upper) >= 1)
                most = upper;
            else if (ippGetValueTag(copies) == IPP_TAG_INTEGER)
                most = ippGetInteger(copies, 0);
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return most;
}

std::optional<DeviceNames> ParseDeviceEntry(const std::u16string& entry)
{
    const size_t first = entry.find(u',');
    if (first == std::u16string::npos || entry.find(u',', first + 1) == std::u16string::npos)
        return std::nullopt;
    size_t at = 0;
    DeviceNames names;
    names.device = SkipSpaces(entry, at);
    names.driver = SkipSpaces(entry, at);
    // The port is the rest, commas and all.
    while (at < entry.size() && entry[at] == u' ')
        ++at;
    names.port = at < entry.size() ? entry.substr(at) : std::u16string();
    if (names.device.empty() || names.driver.empty() || names.port.empty())
        return std::nullopt;
    return names;
}

std::vector<std::u16string> SplitDevicesEntry(const std::u16string& entry)
{
    std::vector<std::u16string> parts;
    size_t at = 0;
    while (at <= entry.size()) {
        std::u16string part = SkipSpaces(entry, at);
        if (!part.empty())
            parts.push_back(std::move(part));
    }
    return parts;
}
} // namespace cs
