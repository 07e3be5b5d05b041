/*
 * Builds a two-picture image list once, when Make runs, and maps each field to one of the pictures
 * by the field's name. The key goes at index 0 and the text mark at index 1, each drawn with
 * QPainter onto a 16-by-16 transparent image. get_ImageList hands out the list's handle, and the
 * object destroys the list when it dies.
 */
#pragma once
// A renderer of field pictures for tests and pictures: a key for a field named "id" or
// ending in "_id", a text mark for every other field; a field named "nopicture" gets none.
#include "linkeditor/link_editor_interfaces.h"

#include "com/object.h"
#include "uilib/gdi/device.h"

#include <QImage>
#include <QPainter>

class FieldPictures : public com::ObjectRoot, public IVLImageListRenderer
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<FieldPictures, IVLImageListRenderer>(this, iid); }
    ~FieldPictures() { uilib::ImageList_Destroy(list_); }

    static CComPtr<IVLImageListRenderer> Make()
    {
        com::Object<FieldPictures>* made = nullptr;
        com::Object<FieldPictures>::Make(&made);
        // The list holds 32-bit colour pictures of 16 by 16 pixels, sized at first for the two
        // pictures added below.
        made->list_ = uilib::ImageList_Create(16, 16, uilib::ILC_COLOR32, 2, 1);
        for (QColor colour : {QColor(200, 150, 0), QColor(40, 110, 190)}) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(colour);
            painter.setPen(colour.darker());
            // The red channel tells the two colours apart: it is 200 for the first and 40 for the
            // second, so only the first draws the key and lands at index 0.
            if (colour.red() > 100) { // a key
                painter.drawEllipse(1, 4, 7, 7);
                painter.drawRect(8, 7, 7, 2);
                painter.drawRect(12, 9, 2, 3);
            } else { // lines of text
                for (int y : {3, 7, 11})
                    painter.drawRect(2, y, 12, 1);
            }
            painter.end();
            const uilib::HICON icon = uilib::CreateIconFromImage(picture);
            uilib::ImageList_AddIcon(made->list_, icon);
            uilib::DestroyIcon(icon);
        }
        return CComPtr<IVLImageListRenderer>(made);
    }

    HRESULT get_ImageList(LONG* list) override { return list ? (*list = LONG(list_), S_OK) : E_POINTER; }
    HRESULT GetImageFromField(IVLField* field, LONG* index) override
    {
        if (!field || !index)
            return E_POINTER;
        CComBSTR name;
        field->get_FieldName(&name);
        const std::u16string_view text = name.view();
        if (text == u"nopicture")
            return E_FAIL;
        *index = text == u"id" || (text.size() > 3 && text.substr(text.size() - 3) == u"_id") ? 0 : 1;
        return S_OK;
    }

  private:
    uilib::HIMAGELIST list_ = 0;
};
