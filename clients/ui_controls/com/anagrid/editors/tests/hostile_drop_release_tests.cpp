// A client drags its own data object onto the item editor and, asked for the data, lets the
// editor go (the host releases it): the editor's handling of the drop must not run on in a
// control that is gone.
#include "editors/samples/item_edit_sample_model.h"
#include "editors_fixture.h"

#include "com/tests/client_table.h"
#include "com/tests/counted_client.h"

#include "uilib/dragdrop/drag_loop.h"
#include "uilib/dragdrop/drop_registry.h"
#include "uilib/window_messages.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace
{

class ClientData : public comtest::FreeingClient<IDataObject>
{
  public:
    std::function<void()> onGetData;

    HRESULT GetData(FORMATETC*, STGMEDIUM* medium) override
    {
        *medium = STGMEDIUM{};
        if (auto hook = std::exchange(onGetData, nullptr))
            hook();
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

class ClientSource : public comtest::FreeingClient<IDropSource>
{
  public:
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & uilib::MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

class ClientDrop : public HostedEditor<IItemEdit>
{
  protected:
    ClientDrop() : HostedEditor(u"QuarzelReports10.CommonControl.ItemEdit.1", QSize(300, 60)) {}
    void TearDown() override
    {
        uilib::SetDragScript({});
        if (!host_)
            host_ = std::make_unique<uilib::ControlHost>();
        HostedEditor::TearDown();
    }
};

TEST_F(ClientDrop, AHostReleasingTheEditorWhileTheDroppedDataIsReadLeavesNothingRunning)
{
    editorsamples::ItemsModel* model = nullptr;
    CComPtr<IItemEditModel> modelObject = editorsamples::ItemsModel::Make(&model, {u"A", u"B"});
    ASSERT_EQ(editor_->put_Model(modelObject), S_OK);
    QApplication::processEvents();
    auto* field = host_->ControlWindow()->findChild<QTextEdit*>(QStringLiteral("20482"));
    ASSERT_NE(field, nullptr);
    const QPoint over = field->viewport()->mapToGlobal(QPoint(5, 5));

    auto* data = new ClientData;
    auto* source = new ClientSource;
    bool released = false;
    data->onGetData = [&] {
        released = true;
        editor_.Release();
        host_->ReleaseControl();
    };
    uilib::SetDragScript([&](uilib::DragSession& drag) {
        drag.MoveTo(over, uilib::MK_LBUTTON);
        drag.ChangeKeys(0);
    });
    DWORD effect = 0;
    uilib::DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    QApplication::processEvents();
    EXPECT_TRUE(released) << "the editor never read the dropped data";
    data->Release();
    source->Release();
    modelObject.Release();
}

// The members of the editor's drop target that take or let go of the dragged data, a
// client's object, against data whose code drops the test's reference to the target, comes
// back into the member, drags other data over it, does so from a second thread, or sets the
// thread's error (client_table.h). The target is the editor's own, reached as the drag loop
// reaches it: the table of the module's classes names it and the rows run here.
TEST_F(ClientDrop, TheDropTargetsMembersEndWholeWhateverTheDataDoes)
{
    using clienttable::Clients;
    using clienttable::Kept;
    editorsamples::ItemsModel* model = nullptr;
    CComPtr<IItemEditModel> modelObject = editorsamples::ItemsModel::Make(&model, {u"A", u"B"});
    ASSERT_EQ(editor_->put_Model(modelObject), S_OK);
    QApplication::processEvents();
    auto* field = host_->ControlWindow()->findChild<QTextEdit*>(QStringLiteral("20482"));
    ASSERT_NE(field, nullptr);
    const QPoint over = field->viewport()->mapToGlobal(QPoint(5, 5));
    const POINTL at{over.x(), over.y()};
    const auto target = [](IUnknown* object) { return static_cast<IDropTarget*>(object); };
    // Ends the drag a case left over the editor, once the case is checked.
    struct Leave {
        CComPtr<IDropTarget> target;
        ~Leave()
        {
            if (target)
                target->DragLeave();
        }
    };
    const auto make = [&](Clients& clients) {
        HWND window = 0;
        CComPtr<IDropTarget> found = uilib::DropTargetAt(over, &window);
        EXPECT_TRUE(found);
        if (found) {
            DWORD effect = DROPEFFECT_COPY;
            found->DragEnter(clients.Data(), uilib::MK_LBUTTON, at, &effect);
        }
        return CComPtr<IUnknown>(found.get());
    };
    const auto dragOther = [&](IUnknown* object, Clients& clients) {
        DWORD effect = DROPEFFECT_COPY;
        target(object)->DragEnter(clients.Data(), uilib::MK_LBUTTON, at, &effect);
        target(object)->DragLeave();
        target(object)->DragEnter(clients.Data(), uilib::MK_LBUTTON, at, &effect);
    };
    const auto leaveAfter = [&](IUnknown* object, Kept& kept) {
        kept.Hold(Leave{CComPtr<IDropTarget>(target(object))});
    };
    const clienttable::Row rows[] = {
        {"(anonymous namespace)::ItemEditDropTarget", "DragEnter", make,
         [&](IUnknown* o, Clients& c, Kept& kept) {
             leaveAfter(o, kept);
             DWORD effect = DROPEFFECT_COPY;
             return target(o)->DragEnter(c.Data(), uilib::MK_LBUTTON, at, &effect);
         },
         dragOther},
        {"(anonymous namespace)::ItemEditDropTarget", "DragOver", make,
         [&](IUnknown* o, Clients&, Kept& kept) {
             leaveAfter(o, kept);
             DWORD effect = DROPEFFECT_COPY;
             return target(o)->DragOver(uilib::MK_LBUTTON, at, &effect);
         },
         dragOther},
        {"(anonymous namespace)::ItemEditDropTarget", "DragLeave", make,
         [&](IUnknown* o, Clients&, Kept& kept) {
             leaveAfter(o, kept);
             return target(o)->DragLeave();
         },
         dragOther},
        {"(anonymous namespace)::ItemEditDropTarget", "Drop", make,
         [&](IUnknown* o, Clients& c, Kept& kept) {
             leaveAfter(o, kept);
             DWORD effect = DROPEFFECT_COPY;
             return target(o)->Drop(c.Data(), 0, at, &effect);
         },
         dragOther},
    };
    for (const clienttable::Row& row : rows)
        for (const clienttable::Act act : clienttable::acts)
            clienttable::RunCase(row, act);
    modelObject.Release();
}

} // namespace
