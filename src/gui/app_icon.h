#pragma once
#include <QIcon>

// The application's icon, the one of the desktop entry, in every size it is drawn in.
QIcon app_icon();
