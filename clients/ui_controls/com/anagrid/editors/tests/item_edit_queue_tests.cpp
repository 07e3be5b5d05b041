// The item editor's posted requests: rebuilds collapse into one, deletions into removals.
#include "editors/itemedit/item_edit_queue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace itemedit;

namespace
{

// A window that notes the messages delivered to it.
class Noting : public QWidget, public uilib::MessageWindow
{
  public:
    // Each message is recorded with wParam and lParam narrowed to int, so the expectations can be
    // written as small integer pairs.
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override
    {
        got.push_back({message, {int(intptr_t(wParam)), int(lParam)}});
        return 0;
    }
    bool event(QEvent* event) override
    {
        // Posted messages arrive as Qt events; DeliverPostedMessage passes them to HandleMessage,
        // and any other event falls through to QWidget.
        return uilib::DeliverPostedMessage(event, *this) || QWidget::event(event);
    }
    std::vector<std::pair<UINT, std::pair<int, int>>> got;
};

} // namespace

TEST(ItemEditQueue, ABurstOfRebuildRequestsMakesOneRebuild)
{
    Noting window;
    EXPECT_EQ(RequestReload(&window, 0, 1), S_OK);
    EXPECT_EQ(RequestReload(&window, 2, 1), S_OK);
    EXPECT_EQ(RequestReload(&window, 4, 2), S_OK);
    QCoreApplication::processEvents();
    // No message arrives until the loop runs, and then the three requests arrive as one message
    // that carries only the last pair, (4, 2).
    EXPECT_EQ(window.got, (decltype(window.got){{reloadMessage, {4, 2}}}));

    QWidget plain;
    // A plain QWidget is not a MessageWindow, so the request fails with E_FAIL.
    EXPECT_EQ(RequestReload(&plain, -1, 0), E_FAIL);
}

TEST(ItemEditQueue, DeletionsBecomeRemovalsInTheOrderTheyKeepValid)
{
    struct Case {
        std::vector<int> deleted; // as the field announces them
        std::vector<std::pair<int, int>> removals;
    };
    // Adjacent indices join into one (first, count) removal, and the runs go out highest first so
    // each removal leaves the lower indices in place: {5, 3, 2} gives (5, 1), then 3 and 2 joined
    // as (2, 2).
    const Case cases[] = {
        {{1, 2}, {{1, 2}}},
        {{2, 1}, {{1, 2}}},
        {{3, 1}, {{3, 1}, {1, 1}}},
        {{5, 3, 1}, {{5, 1}, {3, 1}, {1, 1}}},
        {{5, 3, 2}, {{5, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        Noting window;
        for (int index : c.deleted)
            EXPECT_EQ(PostRemoval(&window, index), S_OK);
        QCoreApplication::processEvents();
        std::vector<std::pair<int, int>> removals;
        for (const auto& [message, params] : window.got) {
            EXPECT_EQ(message, removeItemsMessage);
            removals.push_back(params);
        }
        // The failure message names the case by its number of deletions and its first index.
        EXPECT_EQ(removals, c.removals) << c.deleted.size() << " deletions from " << c.deleted.front();
    }
}
