/*
 * Builds a Tahoma font of a given pixel size, listing NanumGothic as the fallback family.
 */
#include "app/AppFonts.h"

#include <QStringList>

QFont tahomaFont(int pixelSize)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("NanumGothic")});
    font.setPixelSize(pixelSize);
    return font;
}
