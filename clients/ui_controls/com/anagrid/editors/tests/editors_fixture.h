// Anagrid registered in a fresh registry; the editors' classes made by class identifier
// as clients make them, and the probe run as a user runs it.
#pragma once

#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "com/tests/run_command.h"

#include "forms/testing.h"

#include "uilib/control/control_host.h"

#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class AnagridEditors : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        ASSERT_NE(LoadRegisteredModule(ANAGRID_MODULE), nullptr);
    }
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    template <class I> static CComPtr<I> make(REFCLSID clsid)
    {
        CComPtr<I> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.out()), S_OK);
        return object;
    }
    static std::string probe(const std::string& arguments)
    {
        return RunCommand(std::string(COMPROBE) + " " + arguments);
    }
};

// One editor control hosted as a host hosts it, shown, with its own interface `I` and the
// scripted message boxes its refusals go to.
template <class I> class HostedEditor : public AnagridEditors
{
  protected:
    HostedEditor(const char16_t* progId, QSize size) : progId_(progId), size_(size) {}
    void SetUp() override
    {
        AnagridEditors::SetUp();
        host_ = std::make_unique<uilib::ControlHost>();
        host_->resize(size_);
        ASSERT_EQ(host_->CreateControl(progId_), S_OK);
        host_->show();
        editor_ = host_->Control<I>();
        ASSERT_TRUE(editor_);
        ASSERT_NE(host_->ControlWindow(), nullptr);
    }
    void TearDown() override
    {
        editor_.Release();
        host_.reset();
        AnagridEditors::TearDown();
    }

    // The host holds a new editor of the class, after a test had it release the last one (a
    // new host, when the test deleted the last one).
    void rehost()
    {
        editor_.Release();
        if (!host_) {
            host_ = std::make_unique<uilib::ControlHost>();
            host_->resize(size_);
        }
        ASSERT_EQ(host_->CreateControl(progId_), S_OK);
        editor_ = host_->Control<I>();
        ASSERT_TRUE(editor_);
    }

    std::unique_ptr<uilib::ControlHost> host_;
    CComPtr<I> editor_;
    forms::testing::ScriptedMessageBoxes boxes_;

    // Has the host release the editor when `release` says so; returns whether the editor's
    // window stayed until the work under way was over and went once back in the event loop.
    ::testing::AssertionResult windowEndsAfterTheWork(const std::function<void()>& act, bool& released)
    {
        const QPointer<QWidget> window = host_->ControlWindow();
        act();
        if (!released)
            return ::testing::AssertionFailure() << "the editor was not released";
        if (!window || window->isVisible())
            return ::testing::AssertionFailure() << "the window went during the work, or stayed shown";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (window)
            return ::testing::AssertionFailure() << "the window stays once the work is over";
        return ::testing::AssertionSuccess();
    }

  private:
    const char16_t* progId_;
    QSize size_;
};
