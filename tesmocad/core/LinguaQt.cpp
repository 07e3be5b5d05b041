/*
 * Keeps at most one Qt translator installed, held in a function-local static. Each call first
 * removes and deletes the previous translator, so English or a failed load leaves Qt's own English
 * texts.
 */
#include "core/LinguaQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace
{

std::unique_ptr<QTranslator>& installata()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool ApplicaLinguaQt(int16_t lingua)
{
    if (installata()) {
        QCoreApplication::removeTranslator(installata().get());
        installata().reset();
    }
    // Only Italian (0) loads a file; any other value ends with no translator installed.
    if (lingua != 0)
        return false;
    auto translator = std::make_unique<QTranslator>();
    // qtbase holds the texts of the widgets; the package qt6-translations-l10n ships it.
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installata() = std::move(translator);
    return true;
}
