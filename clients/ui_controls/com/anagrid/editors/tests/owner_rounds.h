// Seeded rounds of an owner that acts inside its model's calls. The editor under test is run
// through each command once per seed; while it runs, every read, write and notification the
// model answers, and every message box the editor shows, may run one action drawn from the
// test's set (the editor's commands and the user's input, dropping or replacing the model,
// hiding the editor, ending its window, letting it go, deleting the host's form, running the
// event loop or showing a box of the owner's own while the user's input arrives), at most 25 a
// round and two deep. The work under way goes on over what the owner left or stops; under the
// address sanitizer any touch of what went ends the test. A watchdog counts the calls: a round
// past it stops acting and fails. Once a round's events have run, the screen shows what the
// editor's window paints.
#pragma once

#include "tests/client_fuzz.h"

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
#include <string>
#include <utility>
#include <vector>

template <class Editor> class OwnerRounds
{
  public:
    using Action = std::function<void()>;
    using Command = std::pair<const char*, std::function<void()>>;

    static constexpr int kActionsPerRound = 25;

    // `rehost` gives the host a new editor (and the test a new host, when the owner deleted
    // the last one) after a round had it let the last one go.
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
    // The user's input that reaches the editor while the owner runs a loop: it posts events
    // to the editor's windows (Window() is the editor's window while there is one).
    void SetUserInput(Action post) { userInput_ = std::move(post); }

    int Pick(int n) { return client_.Pick(n); }
    QWidget* Window() const { return host_ ? host_->ControlWindow() : nullptr; }

    // Called from inside every call the model answers.
    void Act()
    {
        client_.MaybeAct([this] { Draw(); });
    }

    // The owner's actions every editor meets.
    Action PutModel(IUnknown* mine, IUnknown* other)
    {
        return [this, mine, other] { editor_->put_Model(Pick(3) == 0 ? nullptr : Pick(2) ? mine : other); };
    }
    Action RunEventLoop()
    {
        return [this] { clientfuzz::RunEventLoop(userInput_); };
    }
    // A box of the owner's own: the user's input arrives while it is up, and the owner may act
    // once more from inside it.
    Action ShowBox()
    {
        return [this] { clientfuzz::ShowBox(Pick(2) == 0, [this] { WhileABoxIsUp(); }); };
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
            if (Pick(2) == 0) {
                editor_.Release();
                host_->ReleaseControl();
            }
        };
    }
    // The owner deletes the host's form, the editor's window with it.
    Action DeleteForm()
    {
        return [this] {
            if (Pick(2) == 0) {
                editor_.Release();
                host_.reset();
            }
        };
    }

    // Each command under seeds 1 to `seeds`. Before each round the editor is hosted and shown
    // again when a round before let it go or hid it, and `prepare(seed)` gives it its model;
    // the owner acts only while the command runs.
    void Run(const std::vector<Command>& commands, unsigned seeds,
             const std::function<void(unsigned)>& prepare)
    {
        // The caret shows steadily: the screen and a paint of the window agree on it.
        const int flash = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const clientfuzz::BoxesThatRunALoop boxes([this] { return Pick(2) == 0; },
                                                  [this] { WhileABoxIsUp(); });
        for (size_t command = 0; command < commands.size(); ++command)
            for (unsigned seed = 1; seed <= seeds; ++seed) {
                const auto& [name, run] = commands[command];
                SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
                client_.EndRound();
                if (!editor_ || !Window() || !Window()->isVisible()) {
                    rehost_();
                    host_->show();
                }
                prepare(seed);
                if (::testing::Test::HasFatalFailure())
                    break;
                // Each command draws its own choices under the same seed.
                client_.StartRound(seed + 1000 * unsigned(command), kActionsPerRound);
                run();
                // What the command posted (a rebuild, a removal) runs while the owner still acts.
                QApplication::processEvents();
                client_.EndRound();
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(client_.Settled()) << "the calls did not settle";
                if (QWidget* window = Window(); window && window->isVisible())
                    EXPECT_TRUE(clientfuzz::ScreenShowsWhatItPaints(*window));
            }
        QApplication::setCursorFlashTime(flash);
    }

  private:
    // The owner's code runs while its box is up: the user's input arrives, the owner acts.
    void WhileABoxIsUp()
    {
        if (userInput_)
            userInput_();
        client_.Act([this] { Draw(); });
    }
    void Draw()
    {
        if (!editor_)
            return;
        const size_t drawn = std::min(size_t(Pick(choices_)), actions_.size() - 1);
        clientfuzz::ActSomehow(client_, userInput_, [this, drawn] {
            if (editor_)
                actions_[drawn]();
        });
    }

    CComPtr<Editor>& editor_;
    std::unique_ptr<uilib::ControlHost>& host_;
    std::function<void()> rehost_;
    clientfuzz::Choices client_;
    std::vector<Action> actions_;
    Action userInput_;
    int choices_ = 1;
};
