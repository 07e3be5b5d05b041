/*
 * Keeps a QTextEdit whose tokens are single object characters. Each token's format carries a
 * custom object type, a name and an id never given twice. TokenDrawer sizes and paints those
 * characters with the field's item font. After each content change the document is rescanned and
 * compared by id with the last scan, so each vanished token reaches the owner's hook under its
 * former index; SetUpdating defers this to one rescan. Clipboard and drag overrides pass data
 * through the hooks when set and fall back to QTextEdit otherwise.
 */
#include "itemedit/token_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <algorithm>

namespace itemedit
{

namespace
{

// The object type marks token characters for the layout handler and for ScanTokens. The name and
// id travel as format properties.
constexpr int tokenObjectType = QTextFormat::UserObject + 40;
constexpr int nameProperty = QTextFormat::UserProperty + 1;
constexpr int idProperty = QTextFormat::UserProperty + 2;
// Room above the name: a token stands a little taller than the text beside it.
constexpr int tokenLeading = 5;

// Draws the tokens of one field with that field's item font.
class TokenDrawer : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

  public:
    // The drawer has no parent here; the field adopts it right after creation, so it is deleted
    // with the field and `edit_` stays valid while it draws.
    explicit TokenDrawer(const TokenTextEdit& edit) : QObject(nullptr), edit_(edit) {}

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        const QFontMetrics metrics(edit_.ItemFont());
        const QString name = format.property(nameProperty).toString();
        // Width is the name's advance plus 2 and height is the font height minus 2 plus
        // tokenLeading. For example, an advance of 40 and a height of 16 give 42 by 19.
        return QSizeF(metrics.horizontalAdvance(name) + 2, metrics.height() - 2 + tokenLeading);
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override
    {
        painter->save();
        painter->setFont(edit_.ItemFont());
        painter->setPen(edit_.palette().color(QPalette::Text));
        // Bottom alignment keeps the extra tokenLeading room above the name.
        painter->drawText(rect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                          format.property(nameProperty).toString());
        painter->restore();
    }

  private:
    const TokenTextEdit& edit_;
};

} // namespace

TokenTextEdit::TokenTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    auto* drawer = new TokenDrawer(*this);
    drawer->setParent(this);
    // From here on the layout asks the drawer for the size and painting of every character with
    // tokenObjectType.
    document()->documentLayout()->registerHandler(tokenObjectType, drawer);
    document()->setDocumentMargin(2);
    // Sets itemFont_ before any token can be drawn.
    SetTextFont(font());
    connect(document(), &QTextDocument::contentsChanged, this, [this] { OnContentsChanged(); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { OnSelectionChanged(); });
    // A caret move without a selection emits only cursorPositionChanged, so both signals lead to
    // the hook. One move may therefore be announced twice.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { OnSelectionChanged(); });
}

TokenTextEdit::~TokenTextEdit()
{
    // The document outlives nothing that announces: no deletions while going away.
    updating_ = true;
    // With the hooks emptied as well, no callback reaches the owner while the document is torn
    // down.
    hooks_ = {};
}

void TokenTextEdit::SetUpdating(bool updating)
{
    updating_ = updating;
    // Changes made while updating only marked the tokens stale. This single rescan brings tokens_
    // up to date without announcing any deletion.
    if (!updating_ && tokensStale_) {
        tokens_ = ScanTokens();
        tokensStale_ = false;
    }
}

void TokenTextEdit::SetTextFont(const QFont& font)
{
    itemFont_ = font;
    itemFont_.setUnderline(true);
    document()->setDefaultFont(font);
    setFont(font);
    // Marking the whole document dirty makes the layout measure the tokens again with the new item
    // font.
    document()->markContentsDirty(0, document()->characterCount());
}

TokenTextEdit::Frozen::Frozen(TokenTextEdit& edit) : edit_(&edit)
{
    // Only the first of nested Frozen objects turns updates off, and only the last one to end
    // turns them back on.
    if (edit_->frozen_++ == 0)
        edit_->setUpdatesEnabled(false);
}

TokenTextEdit::Frozen::~Frozen()
{
    // QPointer turns null if the field was deleted meanwhile, so the counter is then left alone.
    if (edit_ && --edit_->frozen_ == 0)
        edit_->setUpdatesEnabled(true);
}

QTextCharFormat TokenTextEdit::TokenFormat(const QString& name)
{
    QTextCharFormat format;
    format.setObjectType(tokenObjectType);
    format.setProperty(nameProperty, name);
    // Every token gets a new id, which is what lets OnContentsChanged tell deleted tokens from
    // moved ones.
    format.setProperty(idProperty, nextId_++);
    format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    return format;
}

void TokenTextEdit::InsertToken(const QString& name)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), TokenFormat(name));
    setTextCursor(cursor);
}

void TokenTextEdit::InsertTokens(const QStringList& names, const QString& separator)
{
    // One edit: the text is laid out once at its end, not once per token.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            cursor.insertText(separator, QTextCharFormat());
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TokenFormat(names[i]));
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void TokenTextEdit::InsertPlainText(const QString& text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(text, QTextCharFormat());
    setTextCursor(cursor);
}

void TokenTextEdit::RenameToken(int index, const QString& name)
{
    const auto positions = TokenPositions();
    if (index < 0 || index >= int(positions.size()))
        return;
    QTextCursor cursor(document());
    cursor.setPosition(positions[size_t(index)]);
    // Selects just the token character. Its format is rewritten with only the name changed, so the
    // id and object type stay.
    cursor.setPosition(positions[size_t(index)] + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    format.setProperty(nameProperty, name);
    cursor.setCharFormat(format);
}

std::vector<TokenTextEdit::TokenKey> TokenTextEdit::ScanTokens() const
{
    std::vector<TokenKey> found;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().objectType() != tokenObjectType)
                continue;
            // Equal neighbouring formats may share a fragment: one token per character.
            for (int i = 0; i < fragment.length(); ++i)
                found.push_back(
                    {fragment.charFormat().property(idProperty).toULongLong(), fragment.position() + i});
        }
    // Blocks and fragments are walked in document order, so the keys come sorted by position.
    return found;
}

std::vector<int> TokenTextEdit::TokenPositions() const
{
    // The tokens are looked over after every change: only a text being rewritten needs a
    // fresh look.
    const std::vector<TokenKey> fresh = updating_ || tokensStale_ ? ScanTokens() : std::vector<TokenKey>();
    // While updating or stale, tokens_ lags behind the text, so the document is scanned. Otherwise
    // the list kept by OnContentsChanged is used.
    const std::vector<TokenKey>& tokens = updating_ || tokensStale_ ? fresh : tokens_;
    std::vector<int> positions;
    positions.reserve(tokens.size());
    for (const TokenKey& token : tokens)
        positions.push_back(token.position);
    return positions;
}

QString TokenTextEdit::TokenName(int index) const
{
    const auto positions = TokenPositions();
    if (index < 0 || index >= int(positions.size()))
        return {};
    QTextCursor cursor(document());
    // A cursor reports the format of the character before it, hence the position after the token.
    cursor.setPosition(positions[size_t(index)] + 1);
    return cursor.charFormat().property(nameProperty).toString();
}

int TokenTextEdit::TextLength() const
{
    // characterCount includes the document's closing paragraph separator, which is not text.
    return document()->characterCount() - 1;
}

QString TokenTextEdit::VisibleText(int from, int to) const
{
    from = std::clamp(from, 0, TextLength());
    to = std::clamp(to, from, TextLength());
    QString text;
    QTextCursor cursor(document());
    for (int position = from; position < to; ++position) {
        // As in TokenName, the format read is that of the character at `position`.
        cursor.setPosition(position + 1);
        const QChar character = document()->characterAt(position);
        if (character == QChar::ObjectReplacementCharacter &&
            cursor.charFormat().objectType() == tokenObjectType)
            text += cursor.charFormat().property(nameProperty).toString();
        else if (character == QChar::ParagraphSeparator)
            text += QLatin1Char('\n');
        else
            text += character;
    }
    return text;
}

void TokenTextEdit::Select(int from, int to)
{
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(from, 0, TextLength()));
    cursor.setPosition(std::clamp(to, 0, TextLength()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // Scrolls so the caret end of the new selection is in view.
    ensureCursorVisible();
}

int TokenTextEdit::NaturalHeight(int width)
{
    const QSize former = size();
    Frozen frozen(*this);
    if (width != former.width())
        resize(width, 1);
    // Whatever height the widget has, this difference is the frame around the viewport, which the
    // content height does not include.
    const qreal frame = height() - viewport()->height();
    document()->setTextWidth(viewport()->width());
    // The 0.5 rounds to the nearest pixel. For example, 37.6 of content plus a frame of 4 gives
    // 42.
    const int needed = int(document()->documentLayout()->documentSize().height() + frame + 0.5);
    resize(former);
    // The text width must match the restored viewport again, or the field would stay laid out for
    // the measured width.
    document()->setTextWidth(viewport()->width());
    return needed;
}

QRect TokenTextEdit::TokenRect(int index) const
{
    const auto positions = TokenPositions();
    if (index < 0 || index >= int(positions.size()))
        return {};
    // The layout is lazy: finish it before asking where characters are.
    document()->documentLayout()->documentSize();
    QTextCursor start(document());
    start.setPosition(positions[size_t(index)]);
    QTextCursor end(document());
    end.setPosition(positions[size_t(index)] + 1);
    const QRect left = cursorRect(start);
    const QRect right = cursorRect(end);
    // cursorRect answers in viewport coordinates; adding the viewport's offset gives widget
    // coordinates.
    const QPoint offset = viewport()->pos();
    return QRect(QPoint(left.left(), left.top()),
                 QPoint(right.left(), std::max(left.bottom(), right.bottom())))
        .translated(offset);
}

void TokenTextEdit::OnContentsChanged()
{
    if (updating_) {
        tokensStale_ = true;
        return;
    }
    std::vector<TokenKey> now = ScanTokens();
    // Keeps the old list for the comparison, while tokens_ already holds the new scan.
    std::vector<TokenKey> before = std::exchange(tokens_, now);
    if (!hooks_.tokenDeleted)
        return;
    std::vector<quint64> kept;
    for (const TokenKey& token : now)
        kept.push_back(token.id);
    // Sorted ids let each old token be looked up with binary_search.
    std::sort(kept.begin(), kept.end());
    // Walking the old list from its end announces higher indices first, each under its old index.
    // For example, old ids {7, 8, 9} and new {7} announce 2, then 1.
    for (size_t index = before.size(); index-- > 0;)
        if (!std::binary_search(kept.begin(), kept.end(), before[index].id))
            hooks_.tokenDeleted(int(index));
}

void TokenTextEdit::OnSelectionChanged()
{
    // Selection changes made while the owner rewrites the text are not passed on.
    if (!updating_ && hooks_.selectionChanged)
        hooks_.selectionChanged();
}

QMimeData* TokenTextEdit::createMimeDataFromSelection() const
{
    if (!hooks_.makeData)
        return QTextEdit::createMimeDataFromSelection();
    return hooks_.makeData(SelectionStart(), SelectionEnd());
}

bool TokenTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // With takeData set, any data is accepted here; the owner decides what happens to it when it
    // is inserted.
    return hooks_.takeData ? source != nullptr : QTextEdit::canInsertFromMimeData(source);
}

void TokenTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!hooks_.takeData)
        return QTextEdit::insertFromMimeData(source);
    // A paste is answered at once at the selection start, with `really` set.
    hooks_.takeData(source, SelectionStart(), true);
}

void TokenTextEdit::AnswerDrag(QDropEvent* event, bool really)
{
    if (!hooks_.takeData) {
        event->ignore();
        return;
    }
    // The drop place is the caret position nearest to the mouse point.
    const int position = cursorForPosition(event->position().toPoint()).position();
    const Qt::DropAction action = hooks_.takeData(event->mimeData(), position, really);
    // The owner's refusal ignores the event, so the drag shows that no drop is possible here.
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void TokenTextEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (!hooks_.takeData)
        return QTextEdit::dragEnterEvent(event);
    AnswerDrag(event, false);
}

void TokenTextEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!hooks_.takeData)
        return QTextEdit::dragMoveEvent(event);
    AnswerDrag(event, false);
}

void TokenTextEdit::dropEvent(QDropEvent* event)
{
    // The owner decides; the field itself neither inserts nor removes anything here.
    if (!hooks_.takeData)
        return QTextEdit::dropEvent(event);
    // Only a drop passes `really` as true; entering and moving only ask what the owner would do.
    AnswerDrag(event, true);
}

} // namespace itemedit

#include "token_text_edit.moc"
