#pragma once
// The Qt application of a command that lays out pages but shows nothing.

#include <QGuiApplication>

#include <memory>

// A QGuiApplication on the offscreen platform, whatever the environment names,
// so that a command runs with no display (over SSH, in a script, in a build).
// One per process; it must outlive every page made under it.
std::unique_ptr<QGuiApplication> headless_gui_app();
