#pragma once

#include "EngineTables.h"
#include "FixedClock.h"
#include "PostgresServer.h"
#include "ScriptedMessageBoxes.h"
#include "WaitForLists.h"
#include "gui/app/MainWindow.h"

#include <QObject>
#include <QTest>

#include <memory>

// The base of the tests that take the path a user takes on either engine: the program's tables in
// a temporary program folder or on the test's own server, then the real main window over them,
// started on the server through the settings file as a user's program is, with scripted message
// boxes and a fixed clock. The server is made once for the test program, when first needed.
template <typename Boxes = ScriptedMessageBoxes>
class EngineWindowTest : public QObject {
protected:
    std::unique_ptr<PostgresServer> server;
    std::unique_ptr<EngineTables> tables;
    Boxes boxes;
    FixedClock clock;
    std::unique_ptr<MainWindow> window;

    // Empty tables on the engine, no box shown yet: where every test starts.
    void makeTables(Engine engine)
    {
        if (engine == Engine::Server && !server)
            server = std::make_unique<PostgresServer>();
        tables = std::make_unique<EngineTables>(engine, server.get());
        boxes = Boxes();
    }
    // The program started over the tables as the test has filled them, its window shown; start-up
    // shows no box.
    void startWindow()
    {
        tables->writeServerSettings();
        openWindow();
        QCOMPARE(window->database().isServer(), tables->isServer());
    }
    // The program started over the settings file as the test left it, its window shown; start-up
    // shows no box.
    void openWindow()
    {
        window = std::make_unique<MainWindow>(tables->places(), boxes, clock);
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
    // The window goes before its tables.
    void closeWindow()
    {
        window.reset();
        tables.reset();
    }
};
