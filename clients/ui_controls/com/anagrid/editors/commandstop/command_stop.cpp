/*
 * Turns the reason a command stopped into the HRESULT and sentence its member answers with, and
 * turns such an HRESULT back into the reason. SentenceOf maps each stop to a string id, and
 * ControlError offsets that id into a distinct failure code. Answer loads the sentence, fills in
 * the command and sets the thread's error information. StopOf reverses the mapping by comparing a
 * result against each stop's code in turn.
 */
#include "command_stop.h"

#include "ruzo_zedu/lib/res_module.h"

#include "com/error_info.h"
#include "com/locale.h"
#include "com/ptr.h"

#include <string>

namespace editorcommands
{
namespace
{
// The sentences, "%1" standing for the command.
constexpr UINT IDS_STOPPED_WINDOW_ENDED = 470;
constexpr UINT IDS_STOPPED_MODEL_PUT = 471;
constexpr UINT IDS_STOPPED_BUSY = 472;
constexpr UINT IDS_STOPPED_TABLES_CHANGED = 473;

UINT SentenceOf(Stop why)
{
    switch (why) {
    case Stop::WindowEnded:
        return IDS_STOPPED_WINDOW_ENDED;
    case Stop::ModelPut:
        return IDS_STOPPED_MODEL_PUT;
    case Stop::TablesChanged:
        return IDS_STOPPED_TABLES_CHANGED;
    default:
        // Covers Busy and any other value. Answer returns before reaching here for None.
        return IDS_STOPPED_BUSY;
    }
}

// The interface facility's code of a string, as every refusal of Anagrid's controls gives.
constexpr HRESULT ControlError(UINT stringId)
{
    // For example, Busy's id 472 (0x1D8) gives 0x800401D8.
    return HRESULT(0x80040000u + stringId);
}

std::u16string Sentence(UINT id, const char16_t* command)
{
    CComBSTR text;
    BSTR loaded = nullptr;
    if (LoadStringToBSTR(LOCALE_USER_DEFAULT, id, &loaded))
        text.Attach(loaded);
    std::u16string sentence(text.view());
    if (sentence.empty())
        sentence = u"%1 stopped.";
    // Only the first "%1" is replaced.
    if (const size_t at = sentence.find(u"%1"); at != std::u16string::npos)
        sentence.replace(at, 2, command);
    return sentence;
}
} // namespace

Stop StopAfter(const uilib::CallOut& call)
{
    return call.WindowEnded() ? Stop::WindowEnded : Stop::None;
}

HRESULT Answer(const Control& control, const char16_t* command, Stop why, HRESULT done)
{
    if (why == Stop::None)
        return done;
    const UINT id = SentenceOf(why);
    return com::FailWithDescription(ControlError(id), control.iid, control.progId,
                                    Sentence(id, command).c_str());
}

Stop StopOf(HRESULT hr)
{
    // None is not in the list, so S_OK or any unmatched result gives None.
    for (const Stop why : {Stop::WindowEnded, Stop::ModelPut, Stop::Busy, Stop::TablesChanged})
        if (hr == ControlError(SentenceOf(why)))
            return why;
    return Stop::None;
}

} // namespace editorcommands
