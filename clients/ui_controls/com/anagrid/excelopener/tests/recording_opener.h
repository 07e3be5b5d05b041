// A desktop opener that records what it was asked to open instead of opening it.
#pragma once

#include "com/tests/self_factory.h"

#include "uilib/desktop_opener.h"

#include "com/ptr.h"
#include "com/utf.h"

#include <functional>
#include <string>
#include <vector>

class RecordingOpener final : public SelfFactory<IDesktopOpener>
{
  public:
    std::vector<std::string> opened;
    HRESULT result = S_OK;
    std::function<void()> opening; // runs at each Open, before it answers

    HRESULT Open(BSTR target) override
    {
        opened.push_back(com::ToUtf8({target, SysStringLen(target)}));
        if (opening)
            opening();
        return result;
    }
};
