// Scripted users for tests: answer message boxes from a queue, run modal windows
// through a callback, count beeps. Installed on construction, removed on destruction.
#pragma once

#include "dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace forms
{
class Form;
}

namespace forms::testing
{

struct ShownMessage {
    QString prompt;
    int style = 0;
    QString title;
};

class ScriptedMessageBoxes : public MessageBoxes
{
  public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;
    // Answers to give, in order; when the queue is empty the answer is msg::Ok for a box
    // without Yes/No, msg::Yes otherwise.
    void Answer(int answer) { answers_.push_back(answer); }
    // What the client does while the next box is up (once, before the box is answered): its
    // code runs in a box's loop like any other.
    void WhileNextShown(std::function<void()> act) { whileShown_ = std::move(act); }
    // Whether that act still waits for a box.
    bool WaitingToAct() const { return bool(whileShown_); }
    int Show(const QString& prompt, int style, const QString& title) override;
    const std::vector<ShownMessage>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }

  private:
    std::deque<int> answers_;
    std::function<void()> whileShown_;
    std::vector<ShownMessage> shown_;
    MessageBoxes* previous_; // put back on destruction
};

// For each modal window, by form name, a script that plays the user (fills boxes,
// clicks buttons). A window without a script is closed at once. The script runs while
// the window is shown; the runner unloads the window if the script left it open.
class ScriptedModalRunner : public ModalRunner
{
  public:
    using Script = std::function<void(Form&)>;
    ScriptedModalRunner();
    ~ScriptedModalRunner() override;
    void On(const QString& formName, Script script) { scripts_[formName.toLower()] = std::move(script); }
    void Run(Form& form) override;
    const QStringList& Ran() const { return ran_; }

  private:
    std::map<QString, Script> scripts_;
    QStringList ran_;
    ModalRunner* previous_; // put back on destruction
};

// Clicks the control `name` (at `index` in its array) as the user does: its menu action is
// triggered, a button is clicked.
void click(Form& form, const char* name, int index = -1);

class BeepCounter
{
  public:
    BeepCounter();
    ~BeepCounter();
    int Count() const { return count_; }

  private:
    int count_ = 0;
    std::function<void()> previous_; // still told of each beep; put back on destruction
};

} // namespace forms::testing
