#pragma once

#include "gui/app/MainWindow.h"
#include "storage/BackgroundReads.h"

// What the window's lists read in the background has come and been taken, as a user waiting for
// the figures sees it; nothing before start-up has connected.
inline void waitForLists(const MainWindow &window)
{
    if (BackgroundReads *reads = window.backgroundReads())
        reads->waitForIdle();
}
