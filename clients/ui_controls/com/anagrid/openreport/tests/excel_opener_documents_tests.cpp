// ExcelOpenerObj's summary and open-report members through the module: documents written
// by the test read by handle, the thumbnail buffer bound by the sizes passed in, and Cancel.
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"

#include "docsummary/testing/fixture_writer.h"
#include "uilib/clipboard/excel_opener.h"

#include "com/bstr.h"
#include "com/library.h"
#include "com/ptr.h"
#include "com/runtime.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace docsummary::testing;

namespace
{

// Gives every test a fresh registry, a COM apartment, the loaded module, one opener instance and
// two documents in a temporary folder; the tests read only these documents.
class OpenerDocuments : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        // The apartment must exist before CoCreateInstance. TearDown undoes the steps in reverse
        // order.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        module_ = LoadRegisteredModule(ANAGRID_MODULE);
        ASSERT_NE(module_, nullptr);
        ASSERT_EQ(
            CoCreateInstance(CLSID_ExcelOpenerObj, nullptr, CLSCTX_ALL, IExcelOpenerObj::iid, opener.out()),
            S_OK);

        // A 3x2 image in one colour with a single red pixel at (2,1). This lets the read buffer
        // show both the pixel order and the row order.
        QImage pixels(3, 2, QImage::Format_RGB32);
        pixels.fill(qRgb(10, 200, 30));
        pixels.setPixel(2, 1, qRgb(250, 0, 0));
        ASSERT_TRUE(WriteCompoundDocument(
            path("report.rpt"),
            {{kSummaryStream, PropertySetWriter().text(2, "Titolo").thumbnail(8, Dib24(pixels)).bytes()}}));
        // This document has no summary stream. It drives the S_FALSE case of
        // StartReadingOLEDocumentSummaryInfo.
        ASSERT_TRUE(WriteCompoundDocument(path("plain.rpt"), {{"Contents", {1}}}));
    }
    void TearDown() override
    {
        // The interface is released before CoUninitialize tears down the apartment it lives in.
        opener.Release();
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // The length is taken from the QString, so the BSTR holds exactly its UTF-16 units.
    static BSTR Bstr(const QString& text)
    {
        return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()),
                                 static_cast<UINT>(text.size()));
    }

    QTemporaryDir folder;
    CComPtr<IExcelOpenerObj> opener;
    HINSTANCE module_ = nullptr;
};

TEST_F(OpenerDocuments, SummaryMembersReadByHandle)
{
    BSTR name = Bstr(path("report.rpt"));
    ULONG id = 0;
    ASSERT_EQ(opener->StartReadingOLEDocumentSummaryInfo(name, &id), S_OK);
    SysFreeString(name);
    ASSERT_NE(id, 0u);

    BSTR title = nullptr;
    ASSERT_EQ(opener->ReadOLEDocumentSummaryString(id, 2, &title), S_OK);
    EXPECT_EQ(std::u16string(title, SysStringLen(title)), u"Titolo");
    SysFreeString(title);
    BSTR absent = nullptr;
    // An id that is not in the property set fails with E_FAIL and leaves the out string null.
    EXPECT_EQ(opener->ReadOLEDocumentSummaryString(id, 99, &absent), E_FAIL);
    EXPECT_EQ(absent, nullptr);
    EXPECT_EQ(opener->ReadOLEDocumentSummaryString(id, 2, nullptr), E_POINTER);
    // Handle 0 is never a valid reading, and here it answers E_POINTER.
    EXPECT_EQ(opener->ReadOLEDocumentSummaryString(0, 2, &absent), E_POINTER);

    // The size first, then the pixels; with -1 and a buffer only the size comes back.
    LONG width = -1, height = -1;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // With -1 sizes and no buffer, the call only reports the thumbnail's size, 3 by 2.
    EXPECT_EQ(opener->ReadOLEDocumentSummaryThumbNail(id, &width, &height, nullptr, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    std::vector<ULONG> pixels(6, 0);
    EXPECT_EQ(opener->ReadOLEDocumentSummaryThumbNail(id, &width, &height, pixels.data(), &ok), S_OK);
    // Each value is 0xFF followed by R, G and B; for example, qRgb(10, 200, 30) gives 0xFF0AC81E.
    // The buffer runs top row first, so the red pixel at (2,1) is index 1*3+2 = 5, the last one.
    EXPECT_EQ(pixels,
              (std::vector<ULONG>{0xFF0AC81E, 0xFF0AC81E, 0xFF0AC81E, 0xFF0AC81E, 0xFF0AC81E, 0xFFFA0000}));
    std::vector<ULONG> untouched(6, 7);
    // One size still -1 means a size query even with a buffer: the width comes back and the buffer
    // keeps its 7s.
    width = -1, height = 2;
    EXPECT_EQ(opener->ReadOLEDocumentSummaryThumbNail(id, &width, &height, untouched.data(), &ok), S_OK);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(untouched, std::vector<ULONG>(6, 7));
    ok = VARIANT_TRUE;
    // An unknown handle still returns S_OK; the failure shows only in ok, which is set to false.
    EXPECT_EQ(opener->ReadOLEDocumentSummaryThumbNail(0, &width, &height, pixels.data(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);

    EXPECT_EQ(opener->EndReadingOLEDocumentSummaryInfo(id), S_OK);
    // A handle ends once; ending it again is E_INVALIDARG, while ending 0 is accepted.
    EXPECT_EQ(opener->EndReadingOLEDocumentSummaryInfo(id), E_INVALIDARG);
    EXPECT_EQ(opener->EndReadingOLEDocumentSummaryInfo(0), S_OK);

    BSTR plain = Bstr(path("plain.rpt"));
    id = 5;
    // With no summary stream, the start returns S_FALSE and resets id to 0, even though the caller
    // passed 5.
    EXPECT_EQ(opener->StartReadingOLEDocumentSummaryInfo(plain, &id), S_FALSE);
    EXPECT_EQ(id, 0u);
    SysFreeString(plain);
}

// Reposts itself on every event-loop pass until a modal QFileDialog is active, then clicks Cancel.
// It must be armed before the blocking call, because the call runs the dialog's own loop.
void CancelWhenShown()
{
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return CancelWhenShown();
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
}

TEST_F(OpenerDocuments, OpenReportDialogCancelled)
{
    // Flags 3 with no out name are rejected before any dialog opens.
    EXPECT_EQ(opener->GetOpenReportNameEx(0, 3, nullptr, nullptr, nullptr, 0, nullptr), E_INVALIDARG);
    CancelWhenShown();
    BSTR initial = Bstr(folder.path() + u'/');
    BSTR name = SysAllocString(u"stale");
    // The call sets name to nullptr, so the original string is freed through this saved copy.
    BSTR stale = name;
    EXPECT_EQ(opener->GetOpenReportName(0x2003, initial, nullptr, nullptr, &name), S_FALSE);
    EXPECT_EQ(name, nullptr);
    SysFreeString(stale);
    SysFreeString(initial);
}

} // namespace
