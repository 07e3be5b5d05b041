// The form that hosts a value grid closed (deleted with everything in it) by its client from
// inside a call out of the control: a read of its source, raised by a key. The command that
// called out ends over what is left; under the address sanitizer any touch of what went ends
// the test.
#include "hosted_value_grid.h"

#include <QPointer>

#include <functional>

namespace valuegridtest
{
namespace
{

enum class Where { cellRead, batchRead };

struct Round {
    const char* name;
    Where where;
    std::function<void(QWidget& gridWindow, uilib::ControlHost& form)> stimulus;
};

class FormClosedInCallOut : public HostedValueGrid, public ::testing::WithParamInterface<Round>
{
  protected:
    void TearDown() override
    {
        source_.cell = FixtureCell;
        source_.duringRead = nullptr;
        sink_.Unadvise();
        delete form_.data();
        QApplication::processEvents();
        HostedValueGrid::TearDown();
    }

    // A second form of the client's own, holding a value grid over the same kind of source.
    void OpenForm()
    {
        form_ = new uilib::ControlHost;
        form_->resize(700, 400);
        form_->show();
        CComPtr<IUnknown> made;
        ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
        ASSERT_EQ(form_->AttachControl(made), S_OK);
        formControl_ = form_->Control<ISAValueGridControl>();
        ASSERT_TRUE(formControl_);
        ASSERT_EQ(formControl_->put_ValueGrid(&formSource_), S_OK);
        auto* inner = form_->ControlWindow()->findChild<uilib::ControlHost*>(QStringLiteral("gridHost"));
        ASSERT_NE(inner, nullptr);
        for (auto* widget : inner->findChildren<uilib::MessageWidget*>())
            formGrid_ = widget;
        ASSERT_TRUE(formGrid_);
        form_->repaint();
        QApplication::processEvents();
        ASSERT_EQ(sink_.Advise(formControl_), S_OK);
    }
    // The client closes its form: the form and all inside it deleted, its control let go.
    void CloseForm()
    {
        if (closed_ || !form_)
            return;
        closed_ = true;
        sink_.Unadvise();
        formControl_.Release();
        delete form_.data();
    }

    LazySource formSource_{kFixtureFields, 250, 100};
    QPointer<uilib::ControlHost> form_;
    QPointer<QWidget> formGrid_;
    CComPtr<ISAValueGridControl> formControl_;
    com::EventSink sink_{DIID__ISAValueGridControlEvents};
    bool closed_ = false;
};

TEST_P(FormClosedInCallOut, TheCommandEndsOverWhatIsLeft)
{
    OpenForm();
    const Round round = GetParam();
    int calls = 0;
    // Watchdog: the client answers a bounded number of calls.
    const auto maybeClose = [&](Where where) {
        if (++calls < 5000 && where == round.where)
            CloseForm();
    };
    formSource_.cell = [&](LONG row, LONG column) {
        maybeClose(Where::cellRead);
        return FixtureCell(row, column);
    };
    formSource_.Reset(20);
    formSource_.duringRead = [&] { maybeClose(Where::batchRead); };
    if (form_ && formGrid_)
        round.stimulus(*formGrid_, *form_);
    QApplication::processEvents();
    formSource_.cell = FixtureCell;
    formSource_.duringRead = nullptr;
    EXPECT_TRUE(closed_) << "no call out reached the client";
    EXPECT_FALSE(form_) << "the form the client closed is still there";
    EXPECT_LT(calls, 5000) << "the calls did not settle";
}

void Key(QWidget& window, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&window, &release);
    QApplication::processEvents();
}

std::vector<Round> Rounds()
{
    const struct {
        const char* name;
        std::function<void(QWidget&, uilib::ControlHost&)> run;
    } stimuli[] = {
        {"CtrlEnd", [](QWidget& grid, uilib::ControlHost&) { Key(grid, Qt::Key_End, Qt::ControlModifier); }},
        {"PageDown", [](QWidget& grid, uilib::ControlHost&) { Key(grid, Qt::Key_PageDown, {}); }},
        {"CtrlA", [](QWidget& grid, uilib::ControlHost&) { Key(grid, Qt::Key_A, Qt::ControlModifier); }},
        {"CtrlC",
         [](QWidget& grid, uilib::ControlHost&) {
             QPointer<QWidget> alive(&grid);
             Key(grid, Qt::Key_A, Qt::ControlModifier);
             if (alive)
                 Key(grid, Qt::Key_C, Qt::ControlModifier);
         }},
    };
    const struct {
        const char* name;
        Where where;
    } places[] = {{"InCellRead", Where::cellRead}, {"InBatchRead", Where::batchRead}};
    std::vector<Round> rounds;
    for (const auto& s : stimuli)
        for (const auto& p : places)
            rounds.push_back(Round{nullptr, p.where, s.run});
    static std::vector<std::string> names;
    names.clear();
    for (const auto& s : stimuli)
        for (const auto& p : places)
            names.push_back(std::string(s.name) + p.name);
    for (size_t i = 0; i < rounds.size(); ++i)
        rounds[i].name = names[i].c_str();
    return rounds;
}

INSTANTIATE_TEST_SUITE_P(ByTheClient, FormClosedInCallOut, ::testing::ValuesIn(Rounds()),
                         [](const ::testing::TestParamInfo<Round>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace valuegridtest
