// A text field whose items are unbreakable tokens: each token is one object character drawn
// with its name in the underlined item font, and plain text (separators) may lie between
// them. The field never changes the token list on its own behalf: deleted tokens are
// announced, copied and dragged data is built by the owner, and pasted or dropped data is
// handed to the owner, which decides what becomes of it.
#pragma once

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>
#include <vector>

class QMimeData;

namespace itemedit
{

struct TokenTextHooks {
    // A token is gone from the text; its index is the one it had before the change.
    // Several tokens gone in one change are announced from the last to the first, so that
    // removing them from a list one by one in that order removes the right ones.
    std::function<void(int index)> tokenDeleted;
    // The data for copying, cutting or dragging the characters from..to; null refuses.
    std::function<QMimeData*(int from, int to)> makeData;
    // Data pasted (`really`, at the selection) or dragged over / dropped at `position`:
    // the owner answers what it would do with it and, when `really`, does it.
    std::function<Qt::DropAction(const QMimeData* data, int position, bool really)> takeData;
    std::function<void()> selectionChanged;
};

class TokenTextEdit : public QTextEdit
{
  public:
    explicit TokenTextEdit(QWidget* parent = nullptr);
    ~TokenTextEdit() override;

    void SetHooks(TokenTextHooks hooks) { hooks_ = std::move(hooks); }

    // The text's font; tokens draw with the same font underlined.
    void SetTextFont(const QFont& font);
    const QFont& ItemFont() const { return itemFont_; }

    // While set, the owner is rewriting the text: no deletions or selection changes are
    // announced, and the tokens are looked over once when it ends, not after every change.
    void SetUpdating(bool updating);
    bool Updating() const { return updating_; }

    // Freezes the display while alive; the last one to end repaints. The field may go while
    // it is frozen (its owner's code runs meanwhile): the end then touches nothing.
    class Frozen
    {
      public:
        explicit Frozen(TokenTextEdit& edit);
        ~Frozen();
        Frozen(const Frozen&) = delete;
        Frozen& operator=(const Frozen&) = delete;

      private:
        QPointer<TokenTextEdit> edit_;
    };
    bool IsFrozen() const { return frozen_ > 0; }

    // Inserts at the cursor, replacing the selection.
    void InsertToken(const QString& name);
    // Inserts tokens with `separator` between them at the cursor in one edit, laid out once.
    void InsertTokens(const QStringList& names, const QString& separator);
    void InsertPlainText(const QString& text);
    void RenameToken(int index, const QString& name);

    // The character position of every token, in order.
    std::vector<int> TokenPositions() const;
    QString TokenName(int index) const;
    int SelectionStart() const { return textCursor().selectionStart(); }
    int SelectionEnd() const { return textCursor().selectionEnd(); }
    int TextLength() const;
    // The characters from..to with every token replaced by its name.
    QString VisibleText(int from, int to) const;
    void Select(int from, int to);

    // The height the content needs at `width` pixels, the widget left as it was.
    int NaturalHeight(int width);
    // The token's rectangle in widget coordinates; empty for a bad index.
    QRect TokenRect(int index) const;

  protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    struct TokenKey {
        quint64 id;
        int position;
    };
    std::vector<TokenKey> ScanTokens() const;
    QTextCharFormat TokenFormat(const QString& name);
    void OnContentsChanged();
    void OnSelectionChanged();
    void AnswerDrag(QDropEvent* event, bool really);

    TokenTextHooks hooks_;
    QFont itemFont_;
    bool updating_ = false;
    int frozen_ = 0;
    quint64 nextId_ = 1;
    std::vector<TokenKey> tokens_; // as the text held them after the last change
    bool tokensStale_ = false;     // changed while updating
};

} // namespace itemedit
