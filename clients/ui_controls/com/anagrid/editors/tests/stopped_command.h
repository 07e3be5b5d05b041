// What a command of an editor answers when its client stopped it inside a call out: the
// control's refusal code of the sentence, and the thread's error information with the
// sentence (English) naming the command and why, the control's ProgID as its source.
#pragma once

#include "editors/commandstop/command_stop.h"

#include "com/error_info.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace stoppedcommand
{

using editorcommands::Stop;

struct StopAnswer {
    HRESULT hr;
    std::u16string after; // the sentence after the command's name
};

// What each stop answers, as a client reads it.
inline StopAnswer AnswerOf(Stop why)
{
    switch (why) {
    case Stop::WindowEnded:
        return {HRESULT(0x800401D6),
                u" stopped: the editor's window was closed while the editor waited for its client."};
    case Stop::ModelPut:
        return {HRESULT(0x800401D7),
                u" stopped: the model was replaced or let go while the editor waited for its answer."};
    case Stop::Busy:
        return {HRESULT(0x800401D8),
                u" did not run: the editor is busy with the same command, which waits for its client."};
    default:
        return {HRESULT(0x800401D9),
                u" stopped: the model added or removed tables while the editor waited for its answer."};
    }
}

inline ::testing::AssertionResult StoppedBecause(HRESULT hr, const std::u16string& command, Stop why,
                                                 const std::u16string& progId)
{
    const StopAnswer expected = AnswerOf(why);
    CComPtr<IErrorInfo> info;
    CComBSTR description, source;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetDescription(&description);
        info->GetSource(&source);
    }
    const std::u16string text(description.view());
    if (hr == expected.hr && text == command + expected.after && source.view() == progId)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "answered 0x" << std::hex << uint32_t(hr) << " with \""
           << QString::fromStdU16String(text).toStdString() << "\" from \""
           << QString::fromStdU16String(std::u16string(source.view())).toStdString() << "\", not 0x"
           << uint32_t(expected.hr) << " with \""
           << QString::fromStdU16String(command + expected.after).toStdString() << "\"";
}

} // namespace stoppedcommand
