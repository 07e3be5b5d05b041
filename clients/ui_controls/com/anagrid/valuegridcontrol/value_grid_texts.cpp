/*
 * Reads the control's texts from the string resources as QString, treating an empty resource as
 * missing. The record counter fills a loaded form with two numbers.
 */
#include "value_grid_texts.h"

#include "ruzo_zedu/lib/sabstr.h"

namespace valuegridcontrol
{

std::optional<QString> LoadText(UINT id)
{
    const SABStrShared text = SABStr::LoadString(1024, id);
    if (text.Length() == 0)
        return std::nullopt;
    return QString::fromUtf16(text.get(), qsizetype(text.Length()));
}

QString TooltipText(const QString& resource)
{
    const qsizetype lineFeed = resource.indexOf(QLatin1Char('\n'));
    // For example, "Copy\nCopies the selection" gives "Copies the selection".
    const QString tip = lineFeed >= 0 ? resource.mid(lineFeed + 1) : resource;
    return tip.left(79);
}

std::optional<QString> RecordCounterText(LONG number, LONG count, bool final)
{
    const std::optional<QString> form = LoadText(final ? IDS_RECORD_FINAL : IDS_RECORD_MORE);
    if (!form)
        return std::nullopt;
    const std::u16string numberText = QString::number(number).toStdU16String();
    const std::u16string countText = QString::number(count).toStdU16String();
    const std::u16string formText = form->toStdU16String();
    // The record number becomes the form's first argument and the count its second.
    const SABStrShared text = SABStrFormat(formText.c_str())
                                  .AddArgument(numberText.c_str())
                                  .AddArgument(countText.c_str())
                                  .Format();
    if (text.IsNull())
        return std::nullopt;
    return QString::fromUtf16(text.get(), qsizetype(text.Length()));
}

} // namespace valuegridcontrol
