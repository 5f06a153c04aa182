#pragma once
// The Qt application of a command: no window, no display, no platform plugin.

#include <QCoreApplication>

#include <memory>

// The command's application, with the program's identity. One per process; it
// must outlive every page and file made under it.
std::unique_ptr<QCoreApplication> command_app();
