#include "exact_text_edit.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace valuegridcontrol
{
namespace
{
// A line break of the given text, which the edit holds as one separator of its blocks: its
// length there (0: none at `at`).
qsizetype LineBreakAt(const QString& text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    switch (text[at].unicode()) {
    case u'\r':
        return at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
    case u'\n':
    case 0x2029: // paragraph separator
        return 1;
    default:
        return 0;
    }
}
} // namespace

ExactTextEdit::ExactTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void ExactTextEdit::SetText(const QString& text)
{
    text_ = text;
    setPlainText(text);
    // The document's characters beside the given ones: a block separator stands for a line
    // break, a character the document dropped stands nowhere.
    const QString held = document()->toRawText();
    given_.assign(size_t(held.size()) + 1, text_.size());
    qsizetype at = 0;
    for (qsizetype position = 0; position < held.size() && at <= text_.size(); ++position) {
        const QChar c = held[position];
        for (;;) {
            if (at >= text_.size())
                break;
            if (c == QChar::ParagraphSeparator && LineBreakAt(text_, at) > 0)
                break;
            if (text_[at] == c)
                break;
            ++at; // dropped by the document
        }
        given_[size_t(position)] = std::min(at, text_.size());
        at += c == QChar::ParagraphSeparator ? std::max<qsizetype>(LineBreakAt(text_, at), 1) : 1;
    }
}

QString ExactTextEdit::TextBetween(int from, int to) const
{
    const auto at = [this](int position) {
        return given_[std::clamp<size_t>(size_t(std::max(position, 0)), 0, given_.size() - 1)];
    };
    const qsizetype first = at(from), last = at(to);
    return last > first ? text_.mid(first, last - first) : QString();
}

QMimeData* ExactTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

} // namespace valuegridcontrol
