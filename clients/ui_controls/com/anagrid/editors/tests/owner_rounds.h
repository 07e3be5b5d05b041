// Seeded rounds of an owner that acts inside its model's calls. The editor under test is run
// through each command once per seed; while it runs, every read, write and notification the
// model answers may run one action drawn from the test's set (the editor's commands and the
// user's input, dropping or replacing the model, hiding the editor, ending its window, letting
// it go, running the event loop), at most 25 a round and two deep. The work under way goes on
// over what the owner left or stops; under the address sanitizer any touch of what went ends
// the test. A watchdog counts the calls: a round past it stops acting and fails.
#pragma once

#include "uilib/control/control_host.h"

#include "com/ole.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

template <class Editor> class OwnerRounds
{
  public:
    using Action = std::function<void()>;
    using Command = std::pair<const char*, std::function<void()>>;

    static constexpr int kWatchdog = 20000;
    static constexpr int kActionsPerRound = 25;

    // `rehost` gives the host a new editor after a round had it let the last one go.
    OwnerRounds(CComPtr<Editor>& editor, std::unique_ptr<uilib::ControlHost>& host,
                std::function<void()> rehost)
        : editor_(editor), host_(host), rehost_(std::move(rehost))
    {
    }

    // The actions drawn from, one of `choices` a time: a draw past the last action runs the
    // last, so that one action may stand for several draws.
    void SetActions(int choices, std::vector<Action> actions)
    {
        choices_ = choices;
        actions_ = std::move(actions);
    }

    int Pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random_)); }
    QWidget* Window() const { return host_ ? host_->ControlWindow() : nullptr; }

    // Called from inside every call the model answers.
    void Act()
    {
        if (++calls_ > kWatchdog)
            budget_ = 0;
        if (depth_ >= 2 || budget_ <= 0 || Pick(3) != 0 || !editor_)
            return;
        ++depth_;
        --budget_;
        const size_t drawn = size_t(Pick(choices_));
        actions_[std::min(drawn, actions_.size() - 1)]();
        --depth_;
    }

    // The owner's actions every editor meets.
    Action PutModel(IUnknown* mine, IUnknown* other)
    {
        return [this, mine, other] { editor_->put_Model(Pick(3) == 0 ? nullptr : Pick(2) ? mine : other); };
    }
    static Action RunEventLoop()
    {
        return [] { QApplication::processEvents(); };
    }
    Action ShowOrHide()
    {
        return [this] {
            if (QWidget* window = Window())
                window->setVisible(Pick(2) == 0);
        };
    }
    Action Deactivate()
    {
        return [this] {
            if (Pick(3) == 0) {
                CComPtr<IOleInPlaceObject> inPlace;
                if (SUCCEEDED(editor_->QueryInterface(IOleInPlaceObject::iid,
                                                      reinterpret_cast<void**>(inPlace.out()))))
                    inPlace->InPlaceDeactivate();
            }
        };
    }
    // The host lets the editor go.
    Action LetGo()
    {
        return [this] {
            if (Pick(4) == 0) {
                editor_.Release();
                host_->ReleaseControl();
            }
        };
    }

    // Each command under seeds 1 to `seeds`. Before each round the editor is hosted and shown
    // again when a round before let it go or hid it, and `prepare(seed)` gives it its model;
    // the owner acts only while the command runs.
    void Run(const std::vector<Command>& commands, unsigned seeds,
             const std::function<void(unsigned)>& prepare)
    {
        for (const auto& [name, run] : commands)
            for (unsigned seed = 1; seed <= seeds; ++seed) {
                SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
                budget_ = 0;
                if (!editor_ || !Window() || !Window()->isVisible()) {
                    rehost_();
                    host_->show();
                }
                prepare(seed);
                if (::testing::Test::HasFatalFailure())
                    return;
                random_.seed(seed);
                calls_ = 0;
                budget_ = kActionsPerRound;
                run();
                budget_ = 0;
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_LE(calls_, kWatchdog) << "the calls did not settle";
            }
    }

  private:
    CComPtr<Editor>& editor_;
    std::unique_ptr<uilib::ControlHost>& host_;
    std::function<void()> rehost_;
    std::mt19937 random_;
    std::vector<Action> actions_;
    int choices_ = 1;
    int budget_ = 0;
    int depth_ = 0;
    int calls_ = 0;
};
