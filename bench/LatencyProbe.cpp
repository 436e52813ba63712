#include "LatencyProbe.h"

#include "storage/RecordSet.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QMetaMethod>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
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

// The progress of one record set through an action. A signal the record set does not have is
// taken as given when the action returns, since such a record set reads before returning.
struct SetProgress {
    RecordSet *set = nullptr;
    bool hasFirstPageSignal = false;
    bool hasCountSignal = false;
    bool hasFiguresSignal = false;
    std::optional<BenchClock::time_point> firstPage;
    std::optional<BenchClock::time_point> count;
    std::optional<BenchClock::time_point> figures;
    QList<QMetaObject::Connection> connections;
};

bool hasSignal(const QObject &object, const char *signature)
{
    return object.metaObject()->indexOfSignal(signature) >= 0;
}

// Calls a functor when a signal comes, whatever its arguments.
class SignalSlot : public QObject {
    Q_OBJECT
public:
    SignalSlot(std::function<void()> slot, QObject *parent) : QObject(parent), m_slot(std::move(slot)) {}
public slots:
    void fire() { m_slot(); }

private:
    std::function<void()> m_slot;
};

// Connects a signal found by its name to a functor: the names of the background reading are
// looked up at run time, so that the benchmark builds with or without them.
void connectByName(QObject *sender, const char *signature, QObject *context, std::function<void()> slot)
{
    const int index = sender->metaObject()->indexOfSignal(signature);
    if (index < 0)
        return;
    auto *receiver = new SignalSlot(std::move(slot), context);
    const QMetaMethod fire = receiver->metaObject()->method(receiver->metaObject()->indexOfSlot("fire()"));
    QObject::connect(sender, sender->metaObject()->method(index), receiver, fire, Qt::DirectConnection);
}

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

ActionFigures ActionWatch::measure(const std::function<Target()> &targetOf, const std::function<void()> &action)
{
    settleEvents();
    QObject context;
    QEventLoop loop;
    Target target;
    std::vector<SetProgress> progress;
    bool returned = false;
    std::optional<BenchClock::time_point> painted;
    auto firstPagesKnown = [&] {
        return std::all_of(progress.begin(), progress.end(),
                           [&](const SetProgress &item) { return item.hasFirstPageSignal ? bool(item.firstPage) : returned; });
    };
    auto figuresKnown = [&] {
        return std::all_of(progress.begin(), progress.end(), [&](const SetProgress &item) {
            return (item.hasCountSignal ? bool(item.count) : returned) && (item.hasFiguresSignal ? bool(item.figures) : returned);
        });
    };
    auto check = [&] {
        if (returned && painted && figuresKnown())
            loop.quit();
    };
    // The record sets are watched from before the action when they exist by then (the window's
    // own), from its return when the action makes them (the start-up).
    auto watch = [&] {
        target = targetOf();
        qDeleteAll(context.children());
        progress.clear();
        progress.reserve(target.sets.size());
        for (RecordSet *set : target.sets) {
            SetProgress &item = progress.emplace_back();
            item.set = set;
            item.hasFirstPageSignal = hasSignal(*set, "firstPageRead()");
            item.hasCountSignal = target.waitForCount && hasSignal(*set, "rowCountRead(int)");
            item.hasFiguresSignal = target.waitForCount && hasSignal(*set, "figuresRead()") && target.figureSets.contains(set);
            if (item.hasFirstPageSignal)
                connectByName(set, "firstPageRead()", &context, [&item, &check] {
                    item.firstPage = BenchClock::now();
                    check();
                });
            if (item.hasCountSignal)
                connectByName(set, "rowCountRead(int)", &context, [&item, &check] {
                    item.count = BenchClock::now();
                    check();
                });
            if (item.hasFiguresSignal)
                connectByName(set, "figuresRead()", &context, [&item, &check] {
                    item.figures = BenchClock::now();
                    check();
                });
        }
    };
    m_app.setAfterEventHook([&](QObject *receiver, QEvent::Type type) {
        if (painted || type != QEvent::Paint || !target.view || receiver != target.view->viewport())
            return;
        if (firstPagesKnown() && rowsShown(*target.view)) {
            painted = BenchClock::now();
            check();
        }
    });

    watch();
    const auto start = BenchClock::now();
    m_app.probe().restart();
    action();
    const auto returnedAt = BenchClock::now();
    if (!target.view)
        watch();
    returned = true;
    for (SetProgress &item : progress) {
        if (!item.hasFirstPageSignal)
            item.firstPage = returnedAt;
        if (!item.hasCountSignal)
            item.count = returnedAt;
        if (!item.hasFiguresSignal)
            item.figures = returnedAt;
    }
    // A paint is asked for, in case the action left none due (what it painted before returning
    // showed rows not yet known to be the first page's).
    if (target.view)
        target.view->viewport()->update();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(std::chrono::duration_cast<std::chrono::milliseconds>(patience));
    if (!(painted && figuresKnown()))
        loop.exec();
    const auto block = m_app.probe().longestBlock();
    m_app.setAfterEventHook({});

    ActionFigures figures;
    if (painted)
        figures.firstScreenMs = millisecondsBetween(start, *painted);
    if (figuresKnown()) {
        BenchClock::time_point last = returnedAt;
        for (const SetProgress &item : progress)
            last = std::max({last, *item.count, *item.figures});
        figures.figuresMs = millisecondsBetween(start, last);
    }
    figures.longestBlockMs = std::chrono::duration<double, std::milli>(block).count();
    return figures;
}

#include "LatencyProbe.moc"
