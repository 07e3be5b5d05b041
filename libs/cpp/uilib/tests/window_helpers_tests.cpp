/*
 * Tests small window helpers: placing a child control in its parent, and sending a font to direct
 * child controls. It also covers the nested busy cursor, the UTF-16 to UTF-8 encoder, and the
 * widget that turns resize and paint into messages. RecordingChild stands in for a control that
 * takes messages, so a test can see which widgets were sent what, with which parameters. The
 * cursor test expects the application to start with no override cursor and leaves none behind.
 */
#include "uilib/gdi/device.h"
#include "uilib/message_window.h"
#include "uilib/processing_cursor.h"
#include "uilib/utf8_encoder.h"
#include "uilib/window_placement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace uilib;

namespace
{

// A child that notes the messages it is sent.
class RecordingChild : public QWidget, public MessageWindow
{
  public:
    using QWidget::QWidget;
    // One HandleMessage call as received.
    struct Message {
        UINT message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Message> received;
    // Records every message and always returns 0.
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override
    {
        received.push_back({message, wParam, lParam});
        return 0;
    }
};

} // namespace

TEST(uilibWindowPlacement, CenterControlVertically)
{
    // The space runs from top 20 to bottom 50, which is 30 pixels. A child that fits moves to top
    // + (30 - height) / 2. One that does not fit keeps its y of 7, and x, width and height never
    // change.
    struct Case {
        int height, top, bottom, expectedY;
    } cases[] = {
        {10, 20, 50, 30}, // (30 - 10) / 2 = 10 below the top
        {11, 20, 50, 29}, // integer division
        {30, 20, 50, 7},  // as tall as the space: stays
        {40, 20, 50, 7},  // taller: stays
    };
    QWidget parent;
    for (const Case& c : cases) {
        QWidget child(&parent);
        child.setGeometry(13, 7, 25, c.height);
        CenterControlVertically(&parent, &child, c.top, c.bottom);
        EXPECT_EQ(child.geometry(), QRect(13, c.expectedY, 25, c.height)) << c.height;
    }
    // A null control must be accepted.
    CenterControlVertically(&parent, nullptr, 0, 10);
}

TEST(uilibWindowPlacement, MoveDialogControlKeepsTheSize)
{
    QWidget parent;
    QWidget child(&parent);
    child.setGeometry(10, 20, 30, 40);
    // Offsets by (5, -8): 10 + 5 = 15 and 20 - 8 = 12, with the size kept.
    MoveDialogControl(&parent, &child, 5, -8);
    EXPECT_EQ(child.geometry(), QRect(15, 12, 30, 40));
}

TEST(uilibWindowPlacement, SetFontOnChildrenReachesDirectChildrenInOrder)
{
    // A negative height is a character height in pixels, so the label is expected at pixel size
    // 17.
    LOGFONTW log{};
    log.lfHeight = -17;
    // Copies at most LF_FACESIZE - 1 units; the zero-initialised struct supplies the terminator.
    std::u16string(u"DejaVu Serif").copy(log.lfFaceName, LF_FACESIZE - 1);
    const HFONT font = CreateFontIndirectW(&log);

    QWidget window;
    auto* first = new RecordingChild(&window);
    auto* label = new QLabel(QStringLiteral("Label"), &window);
    auto* second = new RecordingChild(&window);
    auto* nested = new RecordingChild(second);
    auto* popup = new RecordingChild(&window);
    // The window flag makes this a separate window while it keeps its parent.
    popup->setWindowFlags(Qt::Window);

    // Children that take messages get WM_SETFONT with the font handle, and lParam 1 for redraw
    // true. A plain widget such as the label has the font set directly.
    SetFontOnChildren(&window, font, true);
    ASSERT_EQ(first->received.size(), 1u);
    EXPECT_EQ(first->received[0].message, WM_SETFONT);
    EXPECT_EQ(first->received[0].wParam, font);
    EXPECT_EQ(first->received[0].lParam, 1);
    EXPECT_EQ(second->received.size(), 1u);
    EXPECT_TRUE(nested->received.empty()); // direct children only
    EXPECT_TRUE(popup->received.empty());  // a window of its own is no child control
    EXPECT_EQ(label->font().pixelSize(), 17);
    EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Serif"));

    // Redraw false arrives as lParam 0.
    SetFontOnChildren(&window, font, false);
    EXPECT_EQ(first->received.back().lParam, 0);
    DeleteObject(font);
}

TEST(uilibProcessingCursor, ShowsTheBusyCursorWhileItLivesAndNests)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // This cursor must come back once both busy cursors have ended.
    QGuiApplication::setOverrideCursor(Qt::IBeamCursor); // the cursor before
    {
        CProcessingCursor outer;
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        {
            // Nesting pushes a second busy cursor; ending the inner scope must not end the outer
            // one.
            CProcessingCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    }
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    // Pops the test's own IBeam cursor so the stack is empty again.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(uilibUtf8, EncodesCodePointsAndStopsWhenTheOutputIsShort)
{
    // A surrogate pair becomes one four-byte code point (D83D DE00 is U+1F600); any unpaired
    // surrogate is encoded on its own in three bytes.
    struct Case {
        std::u16string input;
        std::vector<unsigned char> expected;
    } cases[] = {
        {u"A", {0x41}},
        {u"\u00E9", {0xC3, 0xA9}},
        {u"\u20AC", {0xE2, 0x82, 0xAC}},
        {{char16_t(0xD83D), char16_t(0xDE00)}, {0xF0, 0x9F, 0x98, 0x80}},
        {{char16_t(0xD800)}, {0xED, 0xA0, 0x80}},             // lone high surrogate
        {{char16_t(0xDE00), u'x'}, {0xED, 0xB8, 0x80, 0x78}}, // lone low surrogate
        {{char16_t(0xD83D), u'x'}, {0xED, 0xA0, 0xBD, 0x78}}, // high without its low
        {u"", {}},
    };
    for (const Case& c : cases) {
        // Six bytes per unit plus six is more than any case needs, and the 0xCC filler shows where
        // writing stopped.
        std::vector<unsigned char> output(c.input.size() * 6 + 6, 0xCC);
        const char16_t* in = c.input.data();
        unsigned char* out = output.data();
        EXPECT_EQ(
            ConvertUtf16ToUtf8(&in, c.input.data() + c.input.size(), &out, output.data() + output.size()),
            kUtf8Complete);
        EXPECT_EQ(in, c.input.data() + c.input.size());
        EXPECT_EQ(std::vector<unsigned char>(output.data(), out), c.expected);
        EXPECT_EQ(*out, 0xCC); // no terminator
    }

    // "a" fits, the pair does not: both positions stop at the pair.
    const std::u16string input{u'a', char16_t(0xD83D), char16_t(0xDE00)};
    // After 'a' three bytes remain, one short of the four the pair needs.
    unsigned char output[4] = {};
    const char16_t* in = input.data();
    unsigned char* out = output;
    EXPECT_EQ(ConvertUtf16ToUtf8(&in, input.data() + input.size(), &out, output + 4), kUtf8OutputTooShort);
    EXPECT_EQ(in, input.data() + 1);
    EXPECT_EQ(out, output + 1);
    EXPECT_EQ(output[0], 'a');
    // Resuming with room finishes the job.
    unsigned char rest[4] = {};
    out = rest;
    EXPECT_EQ(ConvertUtf16ToUtf8(&in, input.data() + input.size(), &out, rest + 4), kUtf8Complete);
    // The pair fills all four bytes of the new buffer.
    EXPECT_EQ(out, rest + 4);
}

TEST(uilibMessageWidget, PaintAndSizeArriveAsMessages)
{
    // Draws a frame through the device context of the paint message.
    class Framed : public MessageWidget
    {
      public:
        // Message ids in arrival order.
        std::vector<UINT> messages;
        QSize lastSize;
        intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override
        {
            messages.push_back(message);
            // For the erase and paint messages, wParam carries the device context.
            const HDC dc = HDC(wParam);
            if (message == WM_SIZE)
                lastSize = QSize(int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF));
            if (message == WM_ERASEBKGND) {
                const RECT all{0, 0, width(), height()};
                FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
            }
            if (message == WM_PAINT) {
                const HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
                const HGDIOBJ old = SelectObject(dc, red);
                SelectObject(dc, GetStockObject(NULL_BRUSH));
                // With the null brush only the outline is drawn. For 40 x 30 its corners are (2,
                // 2) and (37, 27), since the right and bottom edges are exclusive.
                Rectangle(dc, 2, 2, width() - 2, height() - 2);
                SelectObject(dc, old);
                DeleteObject(red);
            }
            return 0;
        }
    } widget;
    widget.resize(40, 30);
    widget.show();
    // Showing the widget delivers WM_SIZE with the size set before it.
    EXPECT_EQ(widget.lastSize, QSize(40, 30));
    const QImage image = widget.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(37, 27), QColor(Qt::red));
    // Inside the hollow frame, the white of the erase shows through.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    const auto erase = std::find(widget.messages.begin(), widget.messages.end(), WM_ERASEBKGND);
    ASSERT_NE(erase, widget.messages.end());
    // Erasing must come right before painting, or the white under the frame would be missing.
    EXPECT_EQ(*(erase + 1), WM_PAINT);
}
