#include "testing.h"

#include "form.h"

#include <QAbstractButton>
#include <QAction>

#include <utility>

namespace forms::testing
{

namespace
{

bool asksYesNo(int style)
{
    const int buttons = style & 7;
    return buttons == msg::YesNo || buttons == msg::YesNoCancel;
}

} // namespace

void click(Form& form, const char* name, int index)
{
    Control& c = form(QString::fromLatin1(name), index);
    if (c.action())
        c.action()->trigger();
    else
        static_cast<QAbstractButton*>(c.widget())->click();
}

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(InstalledMessageBoxes())
{
    SetMessageBoxes(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    SetMessageBoxes(previous_);
}

int ScriptedMessageBoxes::Show(const QString& prompt, int style, const QString& title)
{
    shown_.push_back({prompt, style, title});
    if (auto act = std::exchange(whileShown_, nullptr))
        act();
    if (answers_.empty())
        return asksYesNo(style) ? msg::Yes : msg::Ok;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

ScriptedModalRunner::ScriptedModalRunner() : previous_(InstalledModalRunner())
{
    SetModalRunner(this);
}

ScriptedModalRunner::~ScriptedModalRunner()
{
    SetModalRunner(previous_);
}

void ScriptedModalRunner::Run(Form& form)
{
    ran_.append(form.Name());
    form.show();
    DoEvents(); // lets the window be exposed, so that the script's clicks reach it
    if (auto script = scripts_.find(form.Name().toLower()); script != scripts_.end())
        script->second(form);
    // A script that hid the window ended the modal run as the user would; one that left
    // it on screen is closed here, and a window that refuses to unload is still hidden.
    if (form.isVisible())
        form.Unload();
    if (form.isVisible())
        form.hide();
}

BeepCounter::BeepCounter() : previous_(BeepListener())
{
    SetBeepListener([this] {
        ++count_;
        if (previous_)
            previous_();
    });
}

BeepCounter::~BeepCounter()
{
    SetBeepListener(previous_);
}

} // namespace forms::testing
