// The message line of the window that hosts a drawing control. The adapter and the plant
// records write short notices into it ("ATT" warnings, compatibility failures); assigning a
// text shows it. A window binds a text box through TextBoxMessageLine; tests keep the text.
#pragma once

#include <QString>

namespace forms
{
class Control;
}

class MessageLine
{
  public:
    virtual ~MessageLine() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

// Keeps the last text; for owners without a window (tests, batch work).
class MemoryMessageLine : public MessageLine
{
  public:
    void setText(const QString& text) override { text_ = text; }
    QString text() const override { return text_; }

  private:
    QString text_;
};

// Writes into the Text of a text box of a form. The box must outlive the line.
class TextBoxMessageLine : public MessageLine
{
  public:
    explicit TextBoxMessageLine(forms::Control& box) : box_(box) {}
    void setText(const QString& text) override;
    QString text() const override;

  private:
    forms::Control& box_;
};
