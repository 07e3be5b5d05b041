// The token field: tokens as single characters, deletions announced by their former index,
// and data handed to the owner instead of being inserted.
#include "editors/itemedit/token_text_edit.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Lifts the protected copy, paste and drop overrides of TokenTextEdit into public reach, so the
// tests can call them directly without going through the clipboard or a drag.
struct OpenedField : itemedit::TokenTextEdit {
    using TokenTextEdit::createMimeDataFromSelection;
    using TokenTextEdit::dropEvent;
    using TokenTextEdit::insertFromMimeData;
};

// A, ", ", B, ", ", C: tokens at 0, 3 and 6.
class TokenField : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The field needs a size before it is shown, so that TokenRect and the other place queries
        // have a layout to measure.
        field.resize(300, 60);
        Fill();
        // Characters have places once the field is laid out on the screen.
        field.show();
        QCoreApplication::processEvents();
        // The hooks are set only after the first Fill, so building the field records nothing. In
        // order, the four hooks are: the deletion announcement by index, the data made for a copy
        // from VisibleText, the offer that records each paste or drop and answers CopyAction, and
        // the count of selection changes.
        field.SetHooks({
            [this](int index) { deleted.push_back(index); },
            [this](int from, int to) {
                // The copy hook hands out a new QMimeData. The copy test below takes it into a
                // unique_ptr.
                auto* data = new QMimeData;
                data->setText(field.VisibleText(from, to));
                return data;
            },
            [this](const QMimeData* data, int position, bool really) {
                offered.push_back({data->text(), position, really});
                return Qt::CopyAction;
            },
            [this] { ++selectionChanges; },
        });
    }
    // Rebuilds A, ", ", B, ", ", C while updating. A separator goes in front of every name but the
    // first, so the tokens land at 0, 3 and 6 and the text is 7 characters long.
    void Fill()
    {
        field.SetUpdating(true);
        field.clear();
        for (const char* name : {"A", "B", "C"}) {
            if (*name != 'A')
                field.InsertPlainText(", ");
            field.InsertToken(name);
        }
        field.SetUpdating(false);
    }
    // One call of the offer hook, with the text, position and flag it was given.
    struct Offer {
        QString text;
        int position;
        bool really;
    };
    OpenedField field;
    std::vector<int> deleted;
    std::vector<Offer> offered;
    int selectionChanges = 0;
};

} // namespace

TEST_F(TokenField, TokensAreSingleCharactersShownByName)
{
    EXPECT_EQ(field.TokenPositions(), (std::vector<int>{0, 3, 6}));
    // The three one-character tokens plus two two-character separators make 3 + 4 = 7.
    EXPECT_EQ(field.TextLength(), 7);
    EXPECT_EQ(field.TokenName(1), "B");
    EXPECT_EQ(field.VisibleText(3, 7), "B, C");
    EXPECT_TRUE(field.ItemFont().underline());
    EXPECT_FALSE(field.font().underline());

    // After the rename the text is still read over 0..7, so the token stays one character however
    // long its shown name grows.
    field.RenameToken(1, "Bee");
    EXPECT_EQ(field.VisibleText(0, 7), "A, Bee, C");
    const QRect b = field.TokenRect(1);
    EXPECT_GE(b.width(), QFontMetrics(field.ItemFont()).horizontalAdvance("Bee"));
    EXPECT_GT(field.TokenRect(2).left(), b.left());
    // There are only three tokens, so index 3 has no rectangle.
    EXPECT_TRUE(field.TokenRect(3).isNull());
}

TEST_F(TokenField, DeletionsAreAnnouncedByFormerIndexUnlessTheOwnerRewrites)
{
    struct Case {
        int from, to;
        std::vector<int> announced;
    };
    const Case cases[] = {
        {3, 7, {2, 1}}, // B, its separator and C: the last first
        {1, 3, {}},     // only the separator
        {0, 7, {2, 1, 0}},
        {6, 7, {2}},
    };
    // Each case starts from a fresh fill. Indices are announced from highest to lowest, so every
    // announced index is still the item's position from before the deletion; for 3..7 that gives
    // 2, then 1.
    for (const Case& c : cases) {
        Fill();
        deleted.clear();
        field.Select(c.from, c.to);
        field.textCursor().removeSelectedText();
        EXPECT_EQ(deleted, c.announced) << c.from << ".." << c.to;
    }

    // A clear while the field is updating must announce no deletions.
    deleted.clear();
    field.SetUpdating(true);
    field.clear();
    EXPECT_TRUE(deleted.empty());
}

TEST_F(TokenField, CopiedDataIsTheOwnersAndOfferedDataIsNeverInserted)
{
    field.Select(3, 7);
    std::unique_ptr<QMimeData> copied(field.createMimeDataFromSelection());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text(), "B, C");

    QMimeData pasted;
    pasted.setText("X");
    field.Select(6, 6);
    // Both the paste and the drop only reach the offer hook. The text stays "A, B, C", and the
    // paste's position is the caret at 6.
    field.insertFromMimeData(&pasted);
    QDropEvent drop(field.viewport()->rect().center(), Qt::CopyAction | Qt::MoveAction, &pasted,
                    Qt::LeftButton, Qt::NoModifier);
    field.dropEvent(&drop);

    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].position, 6);
    EXPECT_TRUE(offered[0].really && offered[1].really);
    EXPECT_EQ(field.VisibleText(0, field.TextLength()), "A, B, C");
    EXPECT_TRUE(drop.isAccepted());
}

TEST_F(TokenField, NaturalHeightLeavesTheSizeAndFreezingNests)
{
    const QSize before = field.size();
    // NaturalHeight measures for a given width, and the size check below shows it does not resize
    // the field.
    const int wide = field.NaturalHeight(300);
    EXPECT_GT(field.NaturalHeight(30), wide); // narrow: the tokens wrap
    EXPECT_EQ(field.size(), before);
    {
        itemedit::TokenTextEdit::Frozen outer(field);
        {
            itemedit::TokenTextEdit::Frozen inner(field);
        }
        // Leaving the inner Frozen does not unfreeze the field while the outer one still lives.
        EXPECT_TRUE(field.IsFrozen());
    }
    EXPECT_FALSE(field.IsFrozen());
}
