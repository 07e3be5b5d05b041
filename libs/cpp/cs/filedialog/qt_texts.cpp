#include "filedialog/qt_texts.h"

#include "com/library.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString QtTexts::LanguageOf(const QString& resourceFile)
{
    const QString name = QFileInfo(resourceFile).completeBaseName();
    const qsizetype marker = name.lastIndexOf(QStringLiteral("_RES_"), -1, Qt::CaseInsensitive);
    if (marker < 0)
        return {};
    // Two or three letters: the ISO code, or the three-letter abbreviation satellites are named by.
    const QString code = name.mid(marker + 5).toLower();
    if (code.size() < 2 || code.size() > 3)
        return {};
    const QLocale::Language language = QLocale::codeToLanguage(code);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return {};
    const QString bcp = QLocale(language).name();
    return bcp.left(bcp.indexOf(u'_'));
}

QtTexts::QtTexts(HINSTANCE resources)
{
    if (!resources || !QCoreApplication::instance())
        return;
    const QString language = LanguageOf(QString::fromStdString(com::ModulePath(resources)));
    // English needs none: Qt's own texts are English.
    if (language.isEmpty() || language == QStringLiteral("en"))
        return;
    auto translator = std::make_unique<QTranslator>();
    // qtbase holds the texts of the widgets; the package qt6-translations-l10n ships it.
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
}

QtTexts::~QtTexts()
{
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
}
