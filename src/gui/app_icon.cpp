#include "gui/app_icon.h"

// The resource lives in a static library: pull its registration in by name.
static void init_icon_resources() { Q_INIT_RESOURCE(icons); }

QIcon app_icon()
{
    init_icon_resources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}
