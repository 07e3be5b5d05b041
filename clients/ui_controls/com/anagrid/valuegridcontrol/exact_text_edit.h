// A read-only text edit whose copy (Ctrl+C, its context menu) gives the characters of the text
// it was given, as they are. Qt's own copy writes the text as the edit lays it out: every
// line break (CR, CR LF, a line or paragraph separator) as a line feed, a no-break space as a
// space, and no zero-width no-break space.
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <vector>

namespace valuegridcontrol
{

class ExactTextEdit : public QPlainTextEdit
{
  public:
    explicit ExactTextEdit(QWidget* parent = nullptr);
    // Shows `text` and keeps it for copies.
    void SetText(const QString& text);
    // The part of the given text that the edit's positions `from` to `to` show.
    QString TextBetween(int from, int to) const;

  protected:
    QMimeData* createMimeDataFromSelection() const override;

  private:
    QString text_;
    // For each position of the edit's document (and its end), where the given text is there.
    std::vector<qsizetype> given_;
};

} // namespace valuegridcontrol
