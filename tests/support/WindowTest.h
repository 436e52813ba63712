#pragma once

#include "FixedClock.h"
#include "ScriptedMessageBoxes.h"
#include "TestProgramFolder.h"
#include "WaitForLists.h"
#include "gui/app/MainWindow.h"

#include <QObject>
#include <QTest>

#include <memory>

// The base of the tests that take the path a user takes: a temporary program folder that each test
// fills, then the real main window over it, with scripted message boxes and a fixed clock.
template <typename Boxes = ScriptedMessageBoxes>
class WindowTest : public QObject {
protected:
    std::unique_ptr<TestProgramFolder> folder;
    Boxes boxes;
    FixedClock clock;
    std::unique_ptr<MainWindow> window;

    // An empty program folder, no box shown yet: where every test starts.
    void makeFolder()
    {
        folder = std::make_unique<TestProgramFolder>();
        boxes = Boxes();
    }
    // The program started over the folder as the test has filled it, its window shown; start-up
    // shows no box.
    void startWindow()
    {
        window = std::make_unique<MainWindow>(folder->places(), boxes, clock);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        waitForLists();
    }
    // What the lists read in the background has come, as a user waiting for the figures sees it.
    void waitForLists()
    {
        if (window)
            ::waitForLists(*window);
    }
    // The window goes before its folder.
    void closeWindow()
    {
        window.reset();
        folder.reset();
    }
};
