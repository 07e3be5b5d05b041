#pragma once
// A link editor hosted in a container window over a schema model of a small SQLite
// database, with scripted message boxes, the editor's events written down and the
// library's texts read from the built module.
#include "linkeditor/editor/link_editor.h"
#include "linkeditor/editor/table_window.h"
#include "linkeditor/schemamodel/schema_model.h"

#include "com/events.h"
#include "com/library.h"
#include "com/runtime.h"
#include "forms/testing.h"
#include "ruzo_zedu/lib/res_module.h"
#include "uilib/control/control_host.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

// A links to B (B.a_id refers to A.id), B to C; D stands alone.
inline constexpr const char* kChainSchema = R"(
    CREATE TABLE A(id INTEGER PRIMARY KEY, name TEXT);
    CREATE TABLE B(id INTEGER PRIMARY KEY, a_id INTEGER REFERENCES A(id), note TEXT);
    CREATE TABLE C(id INTEGER PRIMARY KEY, b_id INTEGER REFERENCES B(id));
    CREATE TABLE D(id INTEGER PRIMARY KEY, code TEXT);
)";

class EditorFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        qputenv("TESMOCAD_REGISTRY_DIR", folder_.path().toUtf8());
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        resources_ = com::LoadModule(ANAGRID_MODULE);
        ASSERT_NE(resources_, nullptr);
        _res_util::ResourceManager().Init(resources_, nullptr);
        host_.resize(900, 600);
        host_.show();
    }
    void TearDown() override
    {
        events_.Unadvise();
        if (editor_)
            editor_->put_Model(nullptr);
        host_.ReleaseControl();
        editor_.Release();
        model_.Release();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _res_util::ResourceManager().Init(nullptr, nullptr);
        CoUninitialize();
    }

    // Makes the database, the model over it (`shown`: the tables it starts with, all when
    // empty) and hosts a new editor on it.
    void Open(const char* schema, const QStringList& shown = {})
    {
        const QString path = folder_.filePath("schema.db");
        QFile::remove(path);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        QString error;
        model_ = schemamodel::SchemaModel::Open(path, shown, &schema_, &error);
        ASSERT_TRUE(model_) << error.toStdString();
        ASSERT_EQ(com::Create<linkeditor::CLinkEditor>(nullptr, ILinkEditor::iid, editor_.out()), S_OK);
        self_ = static_cast<linkeditor::CLinkEditor*>(editor_.get());
        ASSERT_EQ(host_.AttachControl(editor_.get()), S_OK);
        events_.OnAny([this](DISPID id, DISPPARAMS& params) {
            std::string line = std::to_string(id);
            for (UINT i = 0; i < params.cArgs; ++i)
                line += ":" + std::to_string(com::EventArgument(params, i).lVal);
            heard_.push_back(line);
            return S_OK;
        });
        ASSERT_EQ(events_.Advise(editor_.get()), S_OK);
        ASSERT_EQ(editor_->put_Model(model_.get()), S_OK);
    }

    linkeditor::TableWindow* Window(const char16_t* name) const
    {
        return self_->FindTableById(self_->CallOutToModel(), CComBSTR(name));
    }
    QRect Content(const char16_t* name) const { return self_->ContentRect(Window(name)); }
    CComPtr<IVLField> Field(const char16_t* table, const char16_t* column) const
    {
        return schema_->Field(table, column);
    }
    QWidget* Surface() const { return self_->Surface(); }

    // A click of the mouse on the surface at a point of its client area.
    void ClickSurface(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, Surface()->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(Surface(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Surface()->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(Surface(), &release);
    }

    // The fields' names of a table window's rows, as shown.
    static std::vector<std::string> Rows(linkeditor::TableWindow* window)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < window->List()->count(); ++i)
            rows.push_back(window->List()->item(i)->text().toStdString());
        return rows;
    }

    QTemporaryDir folder_;
    HINSTANCE resources_ = nullptr;
    uilib::ControlHost host_;
    forms::testing::ScriptedMessageBoxes boxes_;
    CComPtr<ILinkEditorModel> model_;
    schemamodel::SchemaModel* schema_ = nullptr;
    CComPtr<ILinkEditor> editor_;
    linkeditor::CLinkEditor* self_ = nullptr;
    com::EventSink events_{DIID__ILinkEditorEvents};
    std::vector<std::string> heard_;
};
