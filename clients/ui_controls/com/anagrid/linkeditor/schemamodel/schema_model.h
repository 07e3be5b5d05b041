#pragma once
// A link-editor model over the schema of a SQLite database: its tables with their columns,
// and its foreign keys as links from the referenced column to the referring one. The
// diagram starts with the tables asked for; others are dragged in by their data objects
// (CreateTableDataObject). Links that the user draws stay in the model; the database is
// only read.
//
// The host decides what the model consents to (Consent): each Query... answers its verdict
// and message, and every call the editor makes is written to Calls(), so that a test can
// script a refusal and see what the editor asked.
#include "schema_items.h"

#include "com/connection_point.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace schemamodel
{

struct Verdict {
    HRESULT result = S_OK;
    std::u16string message;
};

struct Consent {
    Verdict addTable;
    Verdict removeTable;
    Verdict addLink;
    Verdict removeLink;
    LONG options = 0;
};

class SchemaModel : public com::ObjectRoot,
                    public com::DispatchImpl<ILinkEditorModel, linkEditorModelTable>,
                    public com::BasicConnectionPointContainerImpl<com::ObjectRoot>
{
  public:
    SchemaModel();
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<SchemaModel, ILinkEditorModel, com::Via<IDispatch, ILinkEditorModel>,
                           IConnectionPointContainer>(this, iid);
    }

    // Reads the database's schema; `shown` names the tables the diagram starts with (all
    // when empty). Null with the reason in `error` when the file cannot be read.
    static CComPtr<ILinkEditorModel> Open(const QString& path, const QStringList& shown, SchemaModel** self,
                                          QString* error = nullptr);

    Consent consent;
    const std::vector<std::string>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

    // The host's own changes, reported to the editor as the model's events.
    HRESULT ShowTable(const std::u16string& name);
    HRESULT HideTable(const std::u16string& name);
    // The shown table of that name, or null.
    CComPtr<IVLTable> Table(const std::u16string& name) const;
    // The column of a schema table as a field of the shown table; null when either is not there.
    CComPtr<IVLField> Field(const std::u16string& table, const std::u16string& column) const;
    IVLCollection* TableCollection() const { return tables_.get(); }
    IVLCollection* LinkCollection() const { return links_.get(); }

    // ILinkEditorModel
    HRESULT get_Options(LONG* options) override;
    HRESULT get_Tables(IVLCollection** tables) override;
    HRESULT get_Links(IVLCollection** links) override;
    HRESULT QueryAddTable(IDataObject* data, BSTR* message) override;
    HRESULT AddTableObject(IDataObject* data) override;
    HRESULT QueryRemoveTable(IVLTable* table, BSTR* message) override;
    HRESULT RemoveTable(IVLTable* table) override;
    HRESULT QueryAddLink(IUnknown* from, IUnknown* to, BSTR* message) override;
    HRESULT AddLink(IUnknown* from, IUnknown* to) override;
    HRESULT QueryRemoveLink(IUnknown* link, BSTR* message) override;
    HRESULT RemoveLink(IUnknown* link) override;
    HRESULT CreateTableDataObject(BSTR tableId, IDataObject** data) override;
    HRESULT CreateFieldDataObject(IVLCollection* fields, IDataObject** data) override;
    HRESULT GetTableIdOfDataObject(IDataObject* data, BSTR* tableId) override;
    HRESULT GetFieldIdOfDataObject(IDataObject* data, BSTR* tableId, BSTR* fieldId) override;
    HRESULT Cleanup() override;

  private:
    struct ForeignKey {
        std::u16string parent, parentColumn, child, childColumn;
    };

    bool Read(const QString& path, QString* error);
    HRESULT Answer(const char* call, const Verdict& verdict, BSTR* message);
    HRESULT Fire(DISPID id, IUnknown* argument);
    LONG IndexOfTable(const std::u16string& name) const;

    std::map<std::u16string, std::vector<std::u16string>> schema_; // table -> columns
    std::vector<ForeignKey> foreignKeys_;
    CComPtr<IVLCollection> tables_;
    CComPtr<IVLCollection> links_;
    std::vector<std::string> calls_;
    com::BasicConnectionPoint<com::ObjectRoot>* events_ = nullptr;
};

} // namespace schemamodel
