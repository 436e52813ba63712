#pragma once

#include <QGuiApplication>

// The wait cursor while a handler writes to the tables, which another workstation may hold up
// to the busy timeout; the cursor before it comes back however the handler ends. A message box
// shown meanwhile has the normal cursor (QtMessageBoxes).
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
