#pragma once

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QAbstractItemView;
class RecordSet;

using BenchClock = std::chrono::steady_clock;

// How long the interface thread goes without coming back to its event loop. A thread of the
// probe posts a timestamped event to the probe, which lives on the interface thread, waits until
// it has been handled, then, 2 ms later, posts the next one. An event posted to the interface
// thread is handled only when that thread goes back to an event loop (the main one or a nested
// one), so the delay between posting and handling is the time the thread was busy elsewhere: the
// longest delay seen is the longest block, within the 2 ms of the gap between two events.
class LatencyProbe : public QObject {
public:
    explicit LatencyProbe(QObject *parent = nullptr);
    ~LatencyProbe() override;

    // Forgets the blocks seen so far: those that follow count from now.
    void restart();
    // The longest block since restart(), the one still going on included.
    BenchClock::duration longestBlock() const;

protected:
    bool event(QEvent *event) override;

private:
    void tick();

    mutable std::mutex m_mutex;
    std::condition_variable m_handled;
    bool m_inFlight = false;
    bool m_stopping = false;
    BenchClock::time_point m_postedAt;
    BenchClock::time_point m_since;
    BenchClock::duration m_longest{};
    std::thread m_ticker;
};

// The application of the window benchmarks: it tells a hook about every event the interface
// thread has finished handling, and keeps the latency probe, so that a benchmark learns when a paint is done, not only asked for.
class ProbedApplication : public QApplication {
public:
    using Hook = std::function<void(QObject *receiver, QEvent::Type type)>;
    ProbedApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    LatencyProbe &probe() { return m_probe; }
    bool notify(QObject *receiver, QEvent *event) override;
    void setAfterEventHook(Hook hook) { m_afterEvent = std::move(hook); }

private:
    Hook m_afterEvent;
    LatencyProbe m_probe;
};

// What one action made a user wait for, in milliseconds from the moment it began.
struct ActionFigures {
    double firstScreenMs = -1; // the grid's first rows shown and painted (without a view: the first page read); -1: none came
    double figuresMs = -1;     // the row count and the footer's figures known
    double longestBlockMs = 0; // the longest time the interface thread did not return to its event loop
};

// Runs an action as a user's event would and waits, in the event loop, for what it brings: a paint
// of the grid's viewport showing the first page of its record set, and the first page, the row
// count and the figures of every record set watched. A record set that reads in the background
// and that the action opens tells its progress by the signals firstPageRead(), rowCountRead(int)
// and figuresRead(); one that reads everything here, or that the action does not open, has read
// what it needs when the action returns.
class ActionWatch {
public:
    struct Target {
        // The grid's view, whose paint shows the first screen.
        QAbstractItemView *view = nullptr;
        // The record sets whose first page and row count are waited for, the one the view shows first.
        QList<RecordSet *> sets;
        // Those of them whose footer figures are waited for too, and the field the footer sums.
        QList<RecordSet *> figureSets;
        QString figureField = QStringLiteral("Summa");
        // False for an action that reads no new count (a scroll).
        bool waitForCount = true;
    };

    explicit ActionWatch(ProbedApplication &app) : m_app(&app), m_probe(app.probe()) {}
    // Without a window: the actions' targets have no view, and the first page's arrival stands
    // for the first screen.
    explicit ActionWatch(LatencyProbe &probe) : m_probe(probe) {}

    // The target is asked for before the action, and once more after it when it had no view then.
    ActionFigures measure(const std::function<Target()> &target, const std::function<void()> &action);

    // The time allowed for one action before it is given up as stuck (ZARVO_BENCH_PATIENCE, in
    // seconds, sets another); what had not come by then is told on the standard error.
    static std::chrono::seconds patience();

private:
    ProbedApplication *m_app = nullptr;
    LatencyProbe &m_probe;
};

// Handles what the event loop has pending, as a user's idle window would, so that an action starts
// from a settled window.
void settleEvents();
