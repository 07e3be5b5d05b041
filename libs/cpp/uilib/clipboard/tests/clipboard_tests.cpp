// The CF_HTML block and the system clipboard's open/empty/set/close rules on both stores.
#include "uilib/clipboard/cf_html.h"
#include "uilib/clipboard/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace
{

// A 65-byte document whose start marker begins at byte 12 and end marker at byte 33.
const std::string exampleHtml =
    std::string("<html><body>") + "<!--StartFragment-->" + "x" + "<!--EndFragment-->" + "</body></html>";

// Each test gets a fresh store that is not process-only, so a publishing Close returns S_OK rather
// than S_FALSE. TearDown clears it so that later tests get the default store.
class ClipboardTest : public testing::Test
{
  protected:
    void SetUp() override { clipboard::SystemClipboard::Instance().SetStore(store); }
    void TearDown() override { clipboard::SystemClipboard::Instance().SetStore(nullptr); }
    std::shared_ptr<clipboard::MemoryStore> store = std::make_shared<clipboard::MemoryStore>();
};

} // namespace

TEST(cfHtml, HeaderOfTheExampleIsExact)
{
    ASSERT_EQ(exampleHtml.size(), 65u);
    ASSERT_EQ(exampleHtml.find("<!--StartFragment-->"), 12u);
    ASSERT_EQ(exampleHtml.find("<!--EndFragment-->"), 33u);
    // The fragment starts after its marker: a reader taking StartFragment..EndFragment gets "x".
    EXPECT_EQ(BuildHtmlClipboardData(exampleHtml), "Version:0.9\n"
                                                   "StartHTML:0000000100\n"
                                                   "EndHTML:0000000165\n"
                                                   "StartFragment:0000000132\n"
                                                   "EndFragment:0000000133\n" +
                                                       exampleHtml);
    // The header is five lines of 100 bytes in all. EndHTML is 100 + 65 = 165. StartFragment is
    // 100 + 12 + 20 (the length of the start marker) = 132. EndFragment is 100 + 33 = 133.
    const std::string block = BuildHtmlClipboardData(exampleHtml);
    EXPECT_EQ(block.substr(132, 133 - 132), "x");
}

TEST(cfHtml, WithoutMarkersBothFragmentOffsetsAreTheHtmlStart)
{
    // The é is two UTF-8 bytes, so the 11-character document is 12 bytes and EndHTML is 100 + 12 =
    // 112. Offsets count bytes.
    const std::string block = BuildHtmlClipboardData("<p>caf\xC3\xA9</p>");
    EXPECT_EQ(block.substr(0, 100), "Version:0.9\n"
                                    "StartHTML:0000000100\n"
                                    "EndHTML:0000000112\n"
                                    "StartFragment:0000000100\n"
                                    "EndFragment:0000000100\n");
    EXPECT_EQ(block.substr(100), "<p>caf\xC3\xA9</p>");
}

// Empty, SetData and Close are each refused before Open, and a second Open is refused while the
// first holds. A Close with nothing set or emptied publishes nothing, so the store stays empty.
TEST_F(ClipboardTest, CallsOutsideOpenAndCloseAreRefusedNotSwallowed)
{
    clipboard::SystemClipboard& board = clipboard::SystemClipboard::Instance();
    EXPECT_EQ(board.Empty(), CLIPBRD_E_CANT_EMPTY);
    EXPECT_EQ(board.SetData(clipboard::textFormat, "a"), CLIPBRD_E_CANT_SET);
    EXPECT_EQ(board.Close(), CLIPBRD_E_CANT_CLOSE);
    ASSERT_EQ(board.Open(), S_OK);
    EXPECT_EQ(board.Open(), CLIPBRD_E_CANT_OPEN);
    EXPECT_EQ(board.Close(), S_OK);
    EXPECT_TRUE(store->Read().empty());
}

TEST_F(ClipboardTest, ContentIsPublishedWholeOnClose)
{
    clipboard::SystemClipboard& board = clipboard::SystemClipboard::Instance();
    // This seeds the store as if another program had published, so the test can see that nothing
    // changes until Close.
    store->Publish({{"old", "1"}});

    ASSERT_EQ(board.Open(), S_OK);
    ASSERT_EQ(board.Empty(), S_OK);
    // The memory store keeps bytes as given, trailing zero included.
    ASSERT_EQ(board.SetData(clipboard::textFormat, std::string("t\0", 2)), S_OK);
    EXPECT_EQ(store->Read(), (clipboard::FormatSet{{"old", "1"}})) << "nothing is seen before closing";
    ASSERT_EQ(board.Close(), S_OK);
    EXPECT_EQ(store->Read(), (clipboard::FormatSet{{"CF_TEXT", std::string("t\0", 2)}}));

    // Without emptying, a new format joins the ones already there.
    ASSERT_EQ(board.Open(), S_OK);
    // Open read "CF_TEXT" back from the store into the pending set, so adding "HTML FORMAT"
    // without Empty leaves two formats.
    ASSERT_EQ(board.SetData(clipboard::htmlFormat, "h"), S_OK);
    ASSERT_EQ(board.Close(), S_OK);
    EXPECT_EQ(store->Read().size(), 2u);
}

// This needs a running QGuiApplication, and it sets the Qt store explicitly.
TEST(qtClipboard, TextAndHtmlReachQClipboard)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    clipboard::SystemClipboard& board = clipboard::SystemClipboard::Instance();
    board.SetStore(std::make_shared<clipboard::QtStore>());

    const std::string block = BuildHtmlClipboardData(exampleHtml);
    ASSERT_EQ(board.Open(), S_OK);
    ASSERT_EQ(board.Empty(), S_OK);
    ASSERT_EQ(board.SetData(clipboard::textFormat, "\"caf\xC3\xA9\"\t\n" + std::string(1, '\0')), S_OK);
    ASSERT_EQ(board.SetData(clipboard::htmlFormat, block + '\0'), S_OK);
    ASSERT_EQ(board.Close(), S_OK);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QString::fromUtf8("\"caf\xC3\xA9\"\t\n"));
    // html() holds the document from the StartHTML offset onward, without the header.
    EXPECT_EQ(data->html().toStdString(), exampleHtml);
    const clipboard::FormatSet back = clipboard::QtStore().Read();
    // Reading back gives the block byte for byte, including its zero, because Publish stored the
    // raw bytes under the Windows-format name.
    EXPECT_EQ(back.at("HTML FORMAT"), block + '\0');
    // The text is taken by its length: a zero inside it ends nothing.
    ASSERT_EQ(board.Open(), S_OK);
    // Seven bytes; only the last zero is dropped, leaving the six bytes checked below.
    ASSERT_EQ(board.SetData(clipboard::textFormat, std::string("a\0b\tc\n\0", 7)), S_OK);
    ASSERT_EQ(board.Close(), S_OK);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")),
              QByteArray("a\0b\tc\n", 6));
    // This resets the singleton's store so that later tests do not publish to the desktop.
    board.SetStore(nullptr);
}
