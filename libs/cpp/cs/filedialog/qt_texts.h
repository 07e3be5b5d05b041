// Qt's own texts in the dialog (its labels and buttons, the Yes and No of its questions) in
// the language of the library's texts: that of the satellite resource library in use
// (<base>_RES_<language>.so), none for the module's own English texts. Installed while the
// object lives.
#pragma once

#include "com/library.h"

#include <QString>

#include <memory>

class QTranslator;

class QtTexts
{
  public:
    explicit QtTexts(HINSTANCE resources);
    ~QtTexts();
    QtTexts(const QtTexts&) = delete;
    QtTexts& operator=(const QtTexts&) = delete;

    bool Installed() const { return translator_ != nullptr; }

    // The language code a resource library's file name gives ("it" for ..._RES_ITA.so);
    // empty for a file that is no satellite or names no known language.
    static QString LanguageOf(const QString& resourceFile);

  private:
    std::unique_ptr<QTranslator> translator_;
};
