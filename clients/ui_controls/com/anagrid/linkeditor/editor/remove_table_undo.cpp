/*
 * Builds the undo step a removed table leaves and hands it to the client's undo manager.
 * OfferRemoveTableUndo finds an IOleUndoManager behind the given IUnknown and reads the table's
 * id. It then wraps a RemoveTableUndoUnit in GenericUndoUnit, a COM object whose IOleUndoUnit
 * methods forward to it. When the manager performs the unit, Restore reaches the editor through a
 * weak token and has it place the next added table at the removed table's rectangle.
 */
#include "remove_table_undo.h"

#include "editor_texts.h"
#include "link_editor.h"

#include "com/client_query.h"
#include "com/object.h"
#include "com/undo.h"

#include <memory>

namespace linkeditor
{

namespace
{

// One undoable step of the editor, owned by the COM unit that the undo manager keeps.
class UndoUnitInterface
{
  public:
    virtual ~UndoUnitInterface() = default;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetUnitType(CLSID* clsid, LONG* id) = 0;
    virtual HRESULT OnNextAdd() { return S_OK; }
    // Performing the unit reports S_OK only when Restore reached the editor; otherwise the manager
    // gets E_FAIL.
    virtual HRESULT Do(IOleUndoManager*) { return Restore() ? S_OK : E_FAIL; }
    virtual bool Restore() = 0;
};

// A removed table: undoing it makes the editor place the next table the model adds where
// this one stood. The unit reaches the editor only while the editor lives.
class RemoveTableUndoUnit : public UndoUnitInterface
{
  public:
    RemoveTableUndoUnit(std::weak_ptr<CLinkEditor*> editor, CComBSTR tableId, const QRect& rect)
        : editor_(std::move(editor)), description_(EditorText(IDS_REMOVE_TABLE_UNDO)),
          tableId_(std::move(tableId)), rect_(rect)
    {
    }
    HRESULT GetDescription(BSTR* description) override
    {
        // The caller receives its own copy of the description, as COM out-strings require.
        return description ? (*description = description_.Copy(), S_OK) : E_POINTER;
    }
    // Units of this kind are identified by the editor's class id together with the description's
    // string id.
    HRESULT GetUnitType(CLSID* clsid, LONG* id) override
    {
        if (!clsid || !id)
            return E_POINTER;
        *clsid = CLSID_LinkEditor;
        *id = LONG(IDS_REMOVE_TABLE_UNDO);
        return S_OK;
    }
    bool Restore() override
    {
        // lock yields null once no owner of the token remains, so a unit left in the manager then
        // changes nothing and reports failure.
        const std::shared_ptr<CLinkEditor*> editor = editor_.lock();
        if (!editor)
            return false;
        (*editor)->SetPendingTableRect(rect_);
        return true;
    }

  private:
    std::weak_ptr<CLinkEditor*> editor_;
    CComBSTR description_;
    CComBSTR tableId_;
    QRect rect_;
};

class GenericUndoUnit : public com::ObjectRoot, public IOleUndoUnit
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<GenericUndoUnit, IOleUndoUnit>(this, iid); }

    // Each method answers E_FAIL while no inner unit is attached, as between Make and the
    // assignment in OfferRemoveTableUndo.
    HRESULT Do(IOleUndoManager* manager) override { return unit ? unit->Do(manager) : E_FAIL; }
    HRESULT GetDescription(BSTR* description) override
    {
        return unit ? unit->GetDescription(description) : E_FAIL;
    }
    HRESULT GetUnitType(CLSID* clsid, LONG* id) override
    {
        return unit ? unit->GetUnitType(clsid, id) : E_FAIL;
    }
    HRESULT OnNextAdd() override { return unit ? unit->OnNextAdd() : E_FAIL; }

    // Owned by the COM object, so the inner unit lives as long as the manager keeps the object.
    std::unique_ptr<UndoUnitInterface> unit;
};

} // namespace

void OfferRemoveTableUndo(const LinkModelCallOut&, CLinkEditor& editor, IUnknown* manager, IVLTable* table,
                          const QRect& content)
{
    CComPtr<IOleUndoManager> undo;
    if (!manager || FAILED(com::QueryClient(manager, undo)))
        return;
    CComBSTR id;
    // A null table leaves the id empty, and a failing get_TableId is not reported.
    if (const CComPtr<IVLTable> held = table)
        held->get_TableId(&id);
    com::Object<GenericUndoUnit>* unit = nullptr;
    if (FAILED(com::Object<GenericUndoUnit>::Make(&unit)) || !unit)
        return;
    // held keeps the new object alive while it is filled and passed to Add, and releases it on
    // return.
    CComPtr<IOleUndoUnit> held(static_cast<IOleUndoUnit*>(unit));
    unit->unit = std::make_unique<RemoveTableUndoUnit>(editor.AliveToken(), id, content);
    undo->Add(held.get());
}

} // namespace linkeditor
