// A client drags its own data object onto the item editor and, asked for the data, lets the
// editor go (the host releases it): the editor's handling of the drop must not run on in a
// control that is gone.
#include "editors/samples/item_edit_sample_model.h"
#include "editors_fixture.h"

#include "uilib/dragdrop/drag_loop.h"
#include "uilib/window_messages.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace
{

class ClientData : public IDataObject
{
  public:
    std::function<void()> onGetData;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IUnknown::iid && iid != IDataObject::iid)
            return E_NOINTERFACE;
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++count_); }
    ULONG Release() override
    {
        const long left = --count_;
        if (left == 0)
            delete this;
        return ULONG(left);
    }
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

  private:
    std::atomic<long> count_{1};
};

class ClientSource : public IDropSource
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IUnknown::iid && iid != IDropSource::iid)
            return E_NOINTERFACE;
        *object = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++count_); }
    ULONG Release() override
    {
        const long left = --count_;
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & uilib::MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

  private:
    std::atomic<long> count_{1};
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

} // namespace
