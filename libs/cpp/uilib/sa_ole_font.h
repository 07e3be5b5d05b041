#pragma once
// Holder of a font object and the font handle it lends, as the controls embed it: the
// handle stays valid while the holder keeps the font.
#include "com/font.h"
#include "com/ptr.h"

class CSAOleFont
{
  public:
    CSAOleFont() = default;
    ~CSAOleFont() { Release(); }
    CSAOleFont(const CSAOleFont&) = delete;
    CSAOleFont& operator=(const CSAOleFont&) = delete;

    // Failures leave the holder empty and are thrown as _com_error.
    void CreateIndirect(const FONTDESC& description);
    // The face, size, weight, character set and styles of the system's default GUI font.
    void CreateDefault();
    // Takes the object's font when it has one; else the holder stays empty.
    void Attach(IUnknown* object);
    void RefreshHandle();
    void Release();

    IFont* Font() const { return font_.get(); }
    HFONT Handle() const { return handle_; }

  private:
    CComPtr<IFont> font_;
    HFONT handle_ = 0;
};
