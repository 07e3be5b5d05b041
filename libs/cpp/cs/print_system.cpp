/*
 * Lists the print queues from CUPS, turns them into comma-separated "device" and "devices"
 * entries, and parses such entries back. Quoted writes a part and NextPart reads it back, so the
 * two must agree: a comma, a double quote or a leading space forces quotes, and a doubled quote
 * inside stands for one. Dests holds the CUPS destination list for one call and frees it when it
 * goes, also when an exception leaves.
 */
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
    // An option the destination does not have gives the empty text.
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? com::ToUtf16(value) : std::u16string();
}

// A part as an entry holds it: quoted when it would not read back as it is.
std::u16string Quoted(const std::u16string& part)
{
    // For example, He said "x" becomes "He said ""x""", while a plain name such as Laser is
    // returned as it is.
    if (part.find_first_of(u",\"") == std::u16string::npos && !part.starts_with(u' '))
        return part;
    std::u16string quoted = u"\"";
    for (char16_t c : part) {
        quoted += c;
        if (c == u'"')
            quoted += u'"';
    }
    return quoted + u"\"";
}

// The part that starts at `at` (leading spaces skipped), up to the next comma outside
// quotes or, with `toEnd`, to the end when it is not quoted; `at` moves past the comma
// (past the end when there is none).
std::u16string NextPart(const std::u16string& text, size_t& at, bool toEnd = false)
{
    while (at < text.size() && text[at] == u' ')
        ++at;
    std::u16string part;
    if (at < text.size() && text[at] == u'"') {
        // Up to the lone closing quote (the end, for one left open); what follows it up to
        // the comma is kept too.
        for (++at; at < text.size(); ++at) {
            // A quote followed by another quote is one written quote: the first is stepped over
            // below and the second kept, so "a""b",x gives a"b.
            if (text[at] == u'"' && (at + 1 >= text.size() || text[at + 1] != u'"')) {
                ++at;
                break;
            }
            if (text[at] == u'"')
                ++at;
            part += text[at];
        }
    } else if (toEnd) {
        part = text.substr(std::min(at, text.size()));
        // at is set past the end to mark that no part is left, as when no comma follows.
        at = text.size() + 1;
        return part;
    }
    // Text after a closing quote, up to the comma, is kept as well: "a" z,b gives a z.
    const size_t comma = text.find(u',', std::min(at, text.size()));
    part += text.substr(std::min(at, text.size()),
                        comma == std::u16string::npos ? std::u16string::npos : comma - at);
    // at beyond the size tells callers that this part ran to the end.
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
        // Named instances of a queue are skipped, so each queue appears once, under its own name.
        if (dest.instance)
            continue;
        queues.push_back({com::ToUtf16(dest.name), Option(dest, "printer-make-and-model"),
                          Option(dest, "device-uri"), dest.is_default != 0});
    }
    return queues;
}

std::optional<std::u16string> DefaultDeviceEntry()
{
    // Each call asks CUPS for the list afresh.
    for (const PrintQueue& queue : PrintQueues())
        if (queue.isDefault)
            return DeviceEntryText(queue.name, queue.driver, queue.port);
    return std::nullopt;
}

std::optional<std::u16string> DevicesEntry(const std::u16string& name)
{
    for (const PrintQueue& queue : PrintQueues())
        if (queue.name == name)
            return DevicesEntryText(queue.driver, queue.port);
    return std::nullopt;
}

int QueueMaxCopies(const std::u16string& name)
{
    const std::string queue = com::ToUtf8(name);
    // The destination returned here is owned and is freed below on every path that got one.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!dest)
        return -1;
    int most = -1;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* copies = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_COPIES)) {
            int upper = 0;
            // A range counts only when its lower bound is at least 1; its upper bound is the
            // answer, so 1-999 gives 999.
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

std::u16string DeviceEntryText(const std::u16string& device, const std::u16string& driver,
                               const std::u16string& port)
{
    return Quoted(device) + u"," + Quoted(driver) + u"," + Quoted(port);
}

std::u16string DevicesEntryText(const std::u16string& driver, const std::u16string& port)
{
    return Quoted(driver) + u"," + Quoted(port);
}

std::optional<DeviceNames> ParseDeviceEntry(const std::u16string& entry)
{
    size_t at = 0;
    DeviceNames names;
    names.device = NextPart(entry, at);
    // at past the end means the part just read had no comma after it, so the entry lacks the later
    // parts.
    if (at > entry.size())
        return std::nullopt;
    names.driver = NextPart(entry, at);
    if (at > entry.size())
        return std::nullopt;
    // The port is the rest, commas and all.
    names.port = NextPart(entry, at, true);
    // An empty part, such as a blank device in ",drv,port", makes the whole entry fail.
    if (names.device.empty() || names.driver.empty() || names.port.empty())
        return std::nullopt;
    return names;
}

std::vector<std::u16string> SplitDevicesEntry(const std::u16string& entry)
{
    std::vector<std::u16string> parts;
    size_t at = 0;
    // After a trailing comma at equals the size, so one more empty part is read and dropped:
    // "a,,b," gives a and b.
    while (at <= entry.size()) {
        std::u16string part = NextPart(entry, at);
        if (!part.empty())
            parts.push_back(std::move(part));
    }
    return parts;
}
} // namespace cs
