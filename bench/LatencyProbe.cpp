#include "LatencyProbe.h"

#include "storage/RecordSet.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const QEvent::Type tickType = QEvent::Type(QEvent::registerEventType());

struct TickEvent : QEvent {
    explicit TickEvent(BenchClock::time_point at) : QEvent(tickType), postedAt(at) {}
    BenchClock::time_point postedAt;
};

double millisecondsBetween(BenchClock::time_point from, BenchClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

bool ProbedApplication::notify(QObject *receiver, QEvent *event)
{
    // A posted event is deleted by its sender once handled: the type is read first.
    const QEvent::Type type = event->type();
    const bool handled = QApplication::notify(receiver, event);
    if (m_afterEvent)
        m_afterEvent(receiver, type);
    return handled;
}

LatencyProbe::LatencyProbe(QObject *parent) : QObject(parent), m_since(BenchClock::now())
{
    m_ticker = std::thread([this] { tick(); });
}

LatencyProbe::~LatencyProbe()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_handled.notify_all();
    m_ticker.join();
    // An event still posted goes with the probe: Qt drops the posted events of a deleted object.
}

void LatencyProbe::tick()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_handled.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_stopping; }))
            break;
        m_inFlight = true;
        m_postedAt = BenchClock::now();
        QCoreApplication::postEvent(this, new TickEvent(m_postedAt));
        m_handled.wait(lock, [this] { return !m_inFlight || m_stopping; });
    }
}

bool LatencyProbe::event(QEvent *event)
{
    if (event->type() != tickType)
        return QObject::event(event);
    const auto handledAt = BenchClock::now();
    {
        std::lock_guard lock(m_mutex);
        const auto from = std::max(static_cast<TickEvent *>(event)->postedAt, m_since);
        m_longest = std::max(m_longest, handledAt - from);
        m_inFlight = false;
    }
    m_handled.notify_all();
    return true;
}

void LatencyProbe::restart()
{
    std::lock_guard lock(m_mutex);
    m_since = BenchClock::now();
    m_longest = {};
}

BenchClock::duration LatencyProbe::longestBlock() const
{
    std::lock_guard lock(m_mutex);
    // A tick waiting now stands for a block that has not ended yet.
    const auto going = m_inFlight ? BenchClock::now() - std::max(m_postedAt, m_since) : BenchClock::duration{};
    return std::max(m_longest, going);
}

void settleEvents()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

namespace {

// The progress of one record set through an action. A record set that reads in the background and
// is opened by the action tells when its first page, its count and its figures arrive; one that
// reads everything before returning, or that the action does not open again, has them when the
// action returns.
struct SetProgress {
    RecordSet *set = nullptr;
    bool opened = false; // by the action, reading in the background
    bool wantsFigures = false;
    std::optional<BenchClock::time_point> firstPage;
    std::optional<BenchClock::time_point> count;
    std::optional<BenchClock::time_point> figures;
};

// The first row at the top of the view holds a value in a visible column, or the view has no rows.
bool rowsShown(const QAbstractItemView &view)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return false;
    if (model->rowCount() == 0)
        return true;
    const QModelIndex top = view.indexAt(QPoint(1, 1));
    if (!top.isValid())
        return false;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QVariant value = model->index(top.row(), column).data(Qt::DisplayRole);
        if (value.isValid() && !value.toString().isEmpty())
            return true;
    }
    return false;
}

} // namespace

std::chrono::seconds ActionWatch::patience()
{
    bool set = false;
    const int seconds = qEnvironmentVariableIntValue("ZARVO_BENCH_PATIENCE", &set);
    return std::chrono::seconds(set && seconds > 0 ? seconds : 600);
}

ActionFigures ActionWatch::measure(const std::function<Target()> &targetOf, const std::function<void()> &action)
{
    settleEvents();
    QObject context;
    QEventLoop loop;
    Target target;
    std::vector<SetProgress> progress;
    bool returned = false;
    std::optional<BenchClock::time_point> painted;
    int paints = 0, paintsAfterFirstPage = 0; // of the view, told of when no paint showed rows
    // The first page of the record set the view shows (the first one watched).
    auto firstPageShown = [&] {
        if (progress.empty())
            return returned;
        const SetProgress &shown = progress.front();
        return shown.opened ? bool(shown.firstPage) : returned;
    };
    auto figuresKnown = [&] {
        return std::all_of(progress.begin(), progress.end(), [&](const SetProgress &item) {
            if (!item.opened)
                return returned;
            return (!target.waitForCount || item.count) && (!target.waitForCount || !item.wantsFigures || item.figures);
        });
    };
    // Once all is read, a paint showing the rows is waited for a little while only: a grid that
    // does not repaint is told of, not waited for.
    QTimer paintGrace;
    paintGrace.setSingleShot(true);
    QObject::connect(&paintGrace, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto check = [&] {
        if (!target.view && returned && firstPageShown() && !painted)
            painted = progress.empty() || !progress.front().firstPage ? BenchClock::now() : *progress.front().firstPage;
        if (!returned || !figuresKnown())
            return;
        if (painted)
            loop.quit();
        else if (!paintGrace.isActive())
            paintGrace.start(std::chrono::milliseconds(2000));
    };
    // The record sets are watched from before the action when they exist by then (the window's
    // own), from its return when the action makes them (the start-up).
    // With ZARVO_BENCH_VERBOSE set, what came when is told on the standard error.
    const bool verbose = qEnvironmentVariableIsSet("ZARVO_BENCH_VERBOSE");
    BenchClock::time_point start = BenchClock::now();
    auto tell = [&](const RecordSet *set, const QString &what) {
        if (verbose)
            std::fprintf(stderr, "%8.1f ms %s: %s\n", millisecondsBetween(start, BenchClock::now()), qPrintable(set->name()),
                         qPrintable(what));
    };
    QList<QMetaObject::Connection> connections;
    auto watch = [&] {
        target = targetOf();
        for (const QMetaObject::Connection &connection : std::as_const(connections))
            QObject::disconnect(connection);
        connections.clear();
        progress.clear();
        progress.reserve(target.sets.size());
        for (RecordSet *set : target.sets) {
            SetProgress &item = progress.emplace_back();
            item.set = set;
            item.wantsFigures = target.figureSets.contains(set);
            // Every opening starts the reads anew: what came before belongs to an earlier one.
            connections << QObject::connect(set, &RecordSet::opened, &context, [&item, &tell] {
                tell(item.set, QStringLiteral("opened"));
                if (!item.set->isProgressive())
                    return;
                item.opened = true;
                item.firstPage.reset();
                item.count.reset();
                item.figures.reset();
            });
            connections << QObject::connect(set, &RecordSet::firstPageRead, &context, [&, set] {
                SetProgress &item =
                    *std::find_if(progress.begin(), progress.end(), [set](const SetProgress &p) { return p.set == set; });
                tell(item.set, QStringLiteral("first page"));
                item.firstPage = BenchClock::now();
                // An empty first page changes nothing on the screen: the paint of the empty grid
                // since the opening has shown it.
                if (!painted && target.view && &item == &progress.front() && target.view->model()->rowCount() == 0 && paints > 0)
                    painted = item.firstPage;
                check();
            });
            connections << QObject::connect(set, &RecordSet::rowCountRead, &context, [&item, &check, &tell](int rows) {
                tell(item.set, QStringLiteral("count %1").arg(rows));
                item.count = BenchClock::now();
                check();
            });
            connections << QObject::connect(set, &RecordSet::figuresRead, &context, [&item, &check, &tell] {
                tell(item.set, QStringLiteral("figures"));
                item.figures = BenchClock::now();
                check();
            });
        }
    };
    if (m_app)
        m_app->setAfterEventHook([&](QObject *receiver, QEvent::Type type) {
            if (painted || type != QEvent::Paint || !target.view || receiver != target.view->viewport())
                return;
            ++paints;
            if (verbose)
                std::fprintf(stderr, "%8.1f ms paint%s\n", millisecondsBetween(start, BenchClock::now()),
                             rowsShown(*target.view) ? " showing rows" : "");
            if (!firstPageShown())
                return;
            ++paintsAfterFirstPage;
            if (rowsShown(*target.view)) {
                painted = BenchClock::now();
                check();
            }
        });

    watch();
    start = BenchClock::now();
    m_probe.restart();
    action();
    const auto returnedAt = BenchClock::now();
    if (!target.view) {
        watch();
        // The record sets made by the action have opened during it: what they have read by now
        // has come before its return.
        for (SetProgress &item : progress) {
            if (!item.set->isProgressive() || !item.set->isOpen())
                continue;
            item.opened = true;
            if (item.set->isSettled())
                item.firstPage = item.count = returnedAt;
            else if (item.set->shownRowCount() > 0)
                item.firstPage = returnedAt;
            if (item.wantsFigures && item.set->figure(target.figureField))
                item.figures = returnedAt;
        }
    }
    returned = true;
    // A paint is asked for, in case the action left none due (what it painted before returning
    // showed rows not yet known to be the first page's).
    if (target.view)
        target.view->viewport()->update();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(std::chrono::duration_cast<std::chrono::milliseconds>(patience()));
    check();
    if (!(painted && figuresKnown()))
        loop.exec();
    const auto block = m_probe.longestBlock();
    if (m_app)
        m_app->setAfterEventHook({});
    if (!(painted && figuresKnown())) {
        std::fprintf(stderr, "given up waiting (%d paints, %d of them after the first page):%s\n", paints, paintsAfterFirstPage,
                     painted                                  ? ""
                     : target.view && rowsShown(*target.view) ? " no paint since the view has had rows to show"
                                                              : " the view shows no rows");
        for (const SetProgress &item : progress)
            std::fprintf(stderr, "  %s: opened %d, first page %d, count %d, figures %d%s\n", qPrintable(item.set->name()),
                         int(item.opened), int(bool(item.firstPage)), int(bool(item.count)), int(bool(item.figures)),
                         item.firstPage && item.count && *item.count < *item.firstPage ? ", the count before the first page"
                                                                                       : "");
    }

    ActionFigures figures;
    if (painted)
        figures.firstScreenMs = millisecondsBetween(start, *painted);
    if (figuresKnown()) {
        BenchClock::time_point last = returnedAt;
        for (const SetProgress &item : progress) {
            if (!item.opened || !target.waitForCount)
                continue;
            last = std::max(last, *item.count);
            if (item.wantsFigures)
                last = std::max(last, *item.figures);
        }
        figures.figuresMs = millisecondsBetween(start, last);
    }
    figures.longestBlockMs = std::chrono::duration<double, std::milli>(block).count();
    return figures;
}
