// A busy site on one PostgreSQL server: 1, 5, 10 and 20 workstations at once, each a process of
// its own (this program started again with --workstation) with a program folder and working table
// of its own, posting small receipts and shipments of the same few goods through the program's
// PendingInvoice and InvoicePosting for a given time. Prints, for every number of workstations,
// the postings a second, the median and 99th percentile of one posting's time, the shipments
// refused for want of stock and the other failures, and whether the stock of every goods equals
// its receipts less its shipments afterwards.
//
//   zarvo_server_load [--seconds 60] [--processes 1,5,10,20] [--goods 50] [--stock 100000] [--folders /dev/shm]

#include "BenchServer.h"

#include "PostgresServer.h"
#include "ProgramLists.h"
#include "invoices/InvoiceMessages.h"
#include "invoices/InvoicePosting.h"
#include "invoices/PendingInvoice.h"
#include "stock/StockRecord.h"
#include "storage/Clock.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QString workstationArgument = QStringLiteral("--workstation");
// Whose invoice a header is: a receipt comes from a supplier, a shipment goes from a store.
const QString supplierPrefix = QStringLiteral("Поставщик ");
const QString storePrefix = QStringLiteral("Склад ");
const QString customerPrefix = QStringLiteral("Покупатель ");

// The words of a conflict between two workstations, as the server's failure says them.
bool isConflict(const QString &message)
{
    return message.contains(QStringLiteral("Другая рабочая станция в это же время"));
}

// ---- One workstation ----

struct Tally {
    int receipts = 0;
    int shipments = 0;
    int refusals = 0;  // shipments short of stock: the posting-failed message alone
    int conflicts = 0; // failed for meeting another workstation's posting
    int others = 0;    // any other failure
    QString firstOther;
    std::vector<qint64> receiptTimes;  // each posted receipt's posting time, in microseconds
    std::vector<qint64> shipmentTimes; // each posted shipment's
    std::vector<qint64> assembling;    // each invoice's time from the refreshed list to its last pending line
    int preparedLeft = -1;             // statements prepared on the server for the connection at the end
};

// The goods of the shared part of the stock list: its rows stand in the order of their IDs.
int rowOf(const RecordSet &stock, int id)
{
    for (int row = 0; row < stock.rowCount(); ++row) {
        if (stock.valueAt(row, QStringLiteral("ID")).toInt() == id)
            return row;
    }
    return -1;
}

// The panel as loading the stock list's current record leaves it, with a quantity typed.
PanelValues panelWith(const StockRecord &stock, InvoiceMode mode, double quantity)
{
    PanelValues values;
    values.goods = stock.goods;
    values.quantity = quantity;
    values.quantityText = QString::number(quantity);
    values.quantityMax = mode == InvoiceMode::Shipment ? stock.quantity : 100000000.0;
    values.price = stock.price;
    values.priceText = QString::number(stock.price);
    return values;
}

void printTimes(const char *kind, const std::vector<qint64> &microseconds)
{
    std::printf("%s", kind);
    for (qint64 time : microseconds)
        std::printf(" %lld", static_cast<long long>(time));
    std::printf("\n");
}

int runWorkstation(const QStringList &arguments)
{
    // --workstation <connection> <program folder> <seconds> <goods> <number>
    if (arguments.size() < 7)
        throw std::runtime_error("the workstation needs a connection, a folder, the seconds, the goods and its number");
    const QString connection = arguments.at(2);
    const QString folder = arguments.at(3);
    const int seconds = arguments.at(4).toInt();
    const int goods = arguments.at(5).toInt();
    const int number = arguments.at(6).toInt();

    Database database;
    database.connectToServer(ServerConnection::parse(connection), Places(folder).workingTablePath());
    ProgramLists sets(database);
    sets.openAtStartUp();
    // The list shows the shared goods, as a filter of the stock grid would.
    RecordSet &stock = sets.stock.list;
    stock.setFilter({{QStringLiteral("ID"), Condition::Op::LessOrEqual, goods}});
    stock.refresh();
    Clock clock;
    PendingInvoice pending(sets.invoices.pending, stock);
    InvoicePosting posting(database, sets.invoices, sets.stock, clock, Places(folder).postingIdFile());
    pending.clear();

    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);

    QRandomGenerator random(quint32(number * 7919 + 17));
    Tally tally;
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < qint64(seconds) * 1000) {
        QElapsedTimer assembling;
        assembling.start();
        // What the user sees before choosing the lines: the stock as it is now.
        stock.refresh();
        InvoiceMode mode = random.bounded(2) == 0 ? InvoiceMode::Receipt : InvoiceMode::Shipment;
        std::vector<int> chosen(static_cast<size_t>(goods));
        std::iota(chosen.begin(), chosen.end(), 1);
        std::shuffle(chosen.begin(), chosen.end(), random);
        const int lines = 2 + int(random.bounded(4));
        std::vector<std::pair<int, double>> invoice; // stock ID and quantity
        for (int id : chosen) {
            if (int(invoice.size()) == lines)
                break;
            const int row = rowOf(stock, id);
            if (row < 0)
                throw std::runtime_error("a shared goods is missing from the stock list");
            const double shown = stock.valueAt(row, QStringLiteral("Kol")).toDouble();
            if (mode == InvoiceMode::Receipt)
                invoice.push_back({id, double(1 + random.bounded(10))});
            else if (shown >= 1)
                invoice.push_back({id, double(1 + random.bounded(int(std::min(shown, 5.0))))});
        }
        // Too little in stock to ship: goods are bought in first.
        if (int(invoice.size()) < 2) {
            mode = InvoiceMode::Receipt;
            invoice.clear();
            for (int i = 0; i < lines; ++i)
                invoice.push_back({chosen.at(size_t(i)), double(1 + random.bounded(10))});
        }
        pending.clear();
        for (const auto &[id, quantity] : invoice) {
            stock.moveTo(rowOf(stock, id));
            const std::optional<StockRecord> record = StockRecord::current(stock);
            if (!record || pending.add(mode, panelWith(*record, mode, quantity)) != PendingInvoice::Added::Inserted)
                throw std::runtime_error("a line was not added to the pending invoice");
        }
        tally.assembling.push_back(assembling.nsecsElapsed() / 1000);
        const int partner = 1 + int(random.bounded(20));
        const QString store = storePrefix + QString::number(number);
        const bool receipt = mode == InvoiceMode::Receipt;
        const QString sender = receipt ? supplierPrefix + QString::number(partner) : store;
        const QString recipient = receipt ? store : customerPrefix + QString::number(partner);

        QElapsedTimer timer;
        timer.start();
        const InvoicePosting::Verdict verdict = posting.post(sender, recipient, mode);
        const qint64 took = timer.nsecsElapsed() / 1000;
        if (verdict.outcome == InvoicePosting::Outcome::Posted) {
            ++(receipt ? tally.receipts : tally.shipments);
            (receipt ? tally.receiptTimes : tally.shipmentTimes).push_back(took);
        } else if (verdict.message == InvoiceMessages::postingFailed()) {
            ++tally.refusals;
        } else if (isConflict(verdict.message)) {
            ++tally.conflicts;
        } else {
            ++tally.others;
            if (tally.firstOther.isEmpty())
                tally.firstOther = verdict.message;
        }
    }
    pending.clear();
    sets.closeAll();
    // The statements a long day leaves prepared on the server: those kept for reuse, and any that a
    // failed posting could not free.
    QSqlQuery prepared(database.connection());
    if (prepared.exec(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")) && prepared.next())
        tally.preparedLeft = prepared.value(0).toInt();
    prepared.finish();

    std::printf("tally %d %d %d %d %d %d\n", tally.receipts, tally.shipments, tally.refusals, tally.conflicts, tally.others,
                tally.preparedLeft);
    printTimes("receipt-times", tally.receiptTimes);
    printTimes("shipment-times", tally.shipmentTimes);
    printTimes("assembling", tally.assembling);
    if (!tally.firstOther.isEmpty())
        std::printf("failure %s\n", qPrintable(QString(tally.firstOther).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    std::fflush(stdout);
    return 0;
}

// ---- The site ----

struct Options {
    int seconds = 60;
    QList<int> processes{1, 5, 10, 20};
    int goods = 50;
    int stock = 100'000;
    // Where the workstations' program folders are made. Every workstation of a site has a disk of
    // its own for its working table; here they share one machine, so by default they are kept in
    // memory, where the writes of one do not wait for another's.
    QString folders = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
};

Options readOptions(const QStringList &arguments)
{
    Options options;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        if (name == QLatin1String("--seconds")) {
            options.seconds = value.toInt();
        } else if (name == QLatin1String("--processes")) {
            options.processes.clear();
            for (const QString &count : value.split(QLatin1Char(',')))
                options.processes << count.toInt();
        } else if (name == QLatin1String("--goods")) {
            options.goods = value.toInt();
        } else if (name == QLatin1String("--stock")) {
            options.stock = value.toInt();
        } else if (name == QLatin1String("--folders")) {
            options.folders = value;
        } else {
            throw std::runtime_error("unknown option " + name.toStdString());
        }
    }
    if (options.seconds <= 0 || options.goods < 5 || options.stock < options.goods || options.processes.contains(0))
        throw std::runtime_error("usage: zarvo_server_load [--seconds 60] [--processes 1,5,10,20] [--goods 50] [--stock 100000] "
                                 "[--folders /dev/shm]");
    return options;
}

struct Child {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QProcess> process;
    Tally tally;
};

// A program folder of a workstation's own: the empty working table in Data/.
std::unique_ptr<QTemporaryDir> workstationFolder(const QString &under)
{
    auto folder = std::make_unique<QTemporaryDir>(under + QStringLiteral("/zarvo-workstation-XXXXXX"));
    if (!folder->isValid())
        throw std::runtime_error("cannot make a workstation's folder under " + under.toStdString());
    QDir(folder->path()).mkpath(QStringLiteral("Data"));
    const QString temp = Places(folder->path()).workingTablePath();
    if (!QFile::copy(QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/Temp.db"), temp))
        throw std::runtime_error("cannot copy the empty working table");
    QFile(temp).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return folder;
}

// The warnings of the workstation, each shown once; the driver's warning of a statement it could
// not free inside a failed transaction is left out: the statements left are counted on the server.
void readWarnings(Child &child)
{
    QFile warnings(child.folder->filePath(QStringLiteral("stderr.txt")));
    if (!warnings.open(QIODevice::ReadOnly))
        return;
    QStringList shown;
    for (const QString &line : QString::fromUtf8(warnings.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("Unable to free statement")) && !line.startsWith(QLatin1String("ERROR:  current"))
            && !line.trimmed().isEmpty() && !shown.contains(line) && shown.size() < 5)
            shown << line;
    }
    for (const QString &line : shown)
        std::fprintf(stderr, "workstation: %s\n", qPrintable(line));
}

void readTally(Child &child)
{
    const QStringList lines = QString::fromUtf8(child.process->readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString kind = words.takeFirst();
        if (kind == QLatin1String("tally") && words.size() == 6) {
            child.tally.receipts = words.at(0).toInt();
            child.tally.shipments = words.at(1).toInt();
            child.tally.refusals = words.at(2).toInt();
            child.tally.conflicts = words.at(3).toInt();
            child.tally.others = words.at(4).toInt();
            child.tally.preparedLeft = words.at(5).toInt();
        } else if (kind == QLatin1String("receipt-times") || kind == QLatin1String("shipment-times")
                   || kind == QLatin1String("assembling")) {
            std::vector<qint64> &times = kind == QLatin1String("assembling")      ? child.tally.assembling
                                         : kind == QLatin1String("receipt-times") ? child.tally.receiptTimes
                                                                                  : child.tally.shipmentTimes;
            for (const QString &word : words)
                times.push_back(word.toLongLong());
        } else if (kind == QLatin1String("failure")) {
            child.tally.firstOther = words.join(QLatin1Char(' '));
        }
    }
}

double percentile(std::vector<qint64> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return double(values.at(at)) / 1000.0;
}

// Whether the stock of every shared goods equals the quantities of its receipts less those of its
// shipments, over the invoices posted in the run; returns the goods that differ.
int stockMismatches(PgConnection &site, int goods, long long firstCode)
{
    const PgConnection::Result result = site.exec(
        "SELECT b.ID, COALESCE(b.Kol, 0), "
        "COALESCE((SELECT SUM(CASE WHEN h.Sender LIKE $3 THEN l.Kol ELSE -l.Kol END) FROM Invoice2 l "
        "JOIN Invoice1 h ON h.Code = l.Sootv WHERE l.Sootv >= $2 AND l.Grup = b.Grup), 0) "
        "FROM ZarvoBase b WHERE b.ID <= $1 ORDER BY b.ID",
        {PgConnection::integer(goods), PgConnection::integer(firstCode), PgConnection::text(supplierPrefix + QLatin1Char('%'))});
    int mismatches = 0;
    for (int row = 0; row < result.rows(); ++row) {
        if (result.number(row, 1) != result.number(row, 2)) {
            ++mismatches;
            std::printf("  goods %s: stock %s, receipts less shipments %s\n", result.text(row, 0), result.text(row, 1),
                        result.text(row, 2));
        }
    }
    return mismatches;
}

struct RunFigures {
    int processes = 0;
    double seconds = 0;
    int postings = 0;
    int receipts = 0;
    int shipments = 0;
    int refusals = 0;
    int conflicts = 0;
    int others = 0;
    long long extraRollbacks = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double receiptMedianMs = 0;
    double shipmentMedianMs = 0;
    double assemblingMs = 0; // the median time of assembling an invoice's pending lines
    int serverInvoices = 0;
    int mismatches = 0;
    int preparedLeft = 0; // the most statements a workstation left prepared on the server
};

RunFigures runSite(PostgresServer &server, const QString &siteDatabase, const Options &options, int processes, int run)
{
    const QString database = QStringLiteral("zarvo_load_%1").arg(run);
    server.execute(QStringLiteral("postgres"),
                   QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 OWNER %3").arg(database, siteDatabase, PostgresServer::user()));
    const QString connection = server.connectionString(database);
    PgConnection site(connection);
    const long long firstCode = site.exec("SELECT COALESCE(MAX(Code), 0) + 1 FROM Invoice1").integer(0, 0);
    const long long rollbacksBefore =
        site.exec("SELECT xact_rollback FROM pg_stat_database WHERE datname = current_database()").integer(0, 0);

    std::vector<Child> children(static_cast<size_t>(processes));
    for (int i = 0; i < processes; ++i) {
        Child &child = children.at(size_t(i));
        child.folder = workstationFolder(options.folders);
        child.process = std::make_unique<QProcess>();
        child.process->setStandardErrorFile(child.folder->filePath(QStringLiteral("stderr.txt")));
        child.process->start(QCoreApplication::applicationFilePath(),
                             {workstationArgument, connection, child.folder->path(), QString::number(options.seconds),
                              QString::number(options.goods), QString::number(i + 1)});
    }
    for (Child &child : children) {
        while (!child.process->canReadLine()) {
            if (!child.process->waitForReadyRead(120'000))
                throw std::runtime_error("a workstation did not start");
        }
        if (child.process->readLine().trimmed() != "ready")
            throw std::runtime_error("a workstation did not get ready");
    }
    QElapsedTimer elapsed;
    elapsed.start();
    for (Child &child : children)
        child.process->write("go\n");
    for (Child &child : children) {
        child.process->waitForBytesWritten();
        child.process->closeWriteChannel();
    }
    for (Child &child : children) {
        if (!child.process->waitForFinished((options.seconds + 300) * 1000) || child.process->exitCode() != 0) {
            readWarnings(child);
            throw std::runtime_error("a workstation failed");
        }
        readTally(child);
        readWarnings(child);
    }

    RunFigures figures;
    figures.processes = processes;
    figures.seconds = double(elapsed.elapsed()) / 1000.0;
    std::vector<qint64> times;
    std::vector<qint64> receiptTimes;
    std::vector<qint64> shipmentTimes;
    std::vector<qint64> assembling;
    std::printf("\n%d workstation(s), %d s:\n  %-4s %9s %9s %9s %9s %9s %10s %8s %8s\n", processes, options.seconds, "ws",
                "receipts", "shipments", "refused", "conflicts", "other", "median ms", "p99 ms", "prepared");
    for (size_t i = 0; i < children.size(); ++i) {
        const Tally &tally = children.at(i).tally;
        std::vector<qint64> own = tally.receiptTimes;
        own.insert(own.end(), tally.shipmentTimes.begin(), tally.shipmentTimes.end());
        std::printf("  %-4zu %9d %9d %9d %9d %9d %10.2f %8.2f %8d\n", i + 1, tally.receipts, tally.shipments, tally.refusals,
                    tally.conflicts, tally.others, percentile(own, 0.5), percentile(own, 0.99), tally.preparedLeft);
        if (!tally.firstOther.isEmpty())
            std::printf("       first other failure: %s\n", qPrintable(tally.firstOther));
        figures.receipts += tally.receipts;
        figures.shipments += tally.shipments;
        figures.refusals += tally.refusals;
        figures.conflicts += tally.conflicts;
        figures.others += tally.others;
        figures.preparedLeft = std::max(figures.preparedLeft, tally.preparedLeft);
        times.insert(times.end(), own.begin(), own.end());
        receiptTimes.insert(receiptTimes.end(), tally.receiptTimes.begin(), tally.receiptTimes.end());
        shipmentTimes.insert(shipmentTimes.end(), tally.shipmentTimes.begin(), tally.shipmentTimes.end());
        assembling.insert(assembling.end(), tally.assembling.begin(), tally.assembling.end());
    }
    figures.postings = figures.receipts + figures.shipments;
    figures.medianMs = percentile(times, 0.5);
    figures.p99Ms = percentile(times, 0.99);
    figures.receiptMedianMs = percentile(receiptTimes, 0.5);
    figures.shipmentMedianMs = percentile(shipmentTimes, 0.5);
    figures.assemblingMs = percentile(assembling, 0.5);
    // A failed posting rolls back once; the rollbacks beyond are tries that were tried again, where
    // the posting retries. A COMMIT that fails counts twice: the server rolls back, and so does
    // the ROLLBACK the program sends after it, which finds no transaction.
    QThread::msleep(1500); // the server counts the transactions of a finished connection a moment later
    const long long rollbacks =
        site.exec("SELECT xact_rollback FROM pg_stat_database WHERE datname = current_database()").integer(0, 0)
        - rollbacksBefore;
    figures.extraRollbacks = std::max(0LL, rollbacks - (figures.refusals + figures.conflicts + figures.others));
    figures.serverInvoices =
        int(site.exec("SELECT COUNT(*) FROM Invoice1 WHERE Code >= $1", {PgConnection::integer(firstCode)}).integer(0, 0));
    figures.mismatches = stockMismatches(site, options.goods, firstCode);
    return figures;
}

int runLoad(const QStringList &arguments)
{
    const Options options = readOptions(arguments);
    std::printf("Making the site: %d stock records, %d invoices, %d shared goods...\n", options.stock, options.stock,
                options.goods);
    std::fflush(stdout);
    QTemporaryDir siteFolder;
    generateProgramFolder(siteFolder.path(), BenchSize{options.stock, options.stock, options.stock * 5});
    const QString siteConnection = setUpServerDatabase(siteFolder.path());
    // The shared goods start with none in stock: their stock is then what the run received less
    // what it shipped.
    QString siteDatabase;
    {
        PgConnection site(siteConnection);
        site.exec("UPDATE ZarvoBase SET Kol = 0 WHERE ID <= $1", {PgConnection::integer(options.goods)});
        siteDatabase = QString::fromUtf8(site.exec("SELECT current_database()").text(0, 0));
    }
    PostgresServer &server = benchServer();

    std::vector<RunFigures> runs;
    int run = 0;
    for (int processes : options.processes)
        runs.push_back(runSite(server, siteDatabase, options, processes, ++run));

    std::printf("\nServer on 127.0.0.1, %d cores (nproc), %d s a run, %d shared goods, 2-5 lines an invoice\n",
                QThread::idealThreadCount(), options.seconds, options.goods);
    std::printf("%9s %9s %10s %9s %8s %8s %8s %9s %8s %9s %8s %9s %6s %8s %8s %6s\n", "processes", "postings", "postings/s",
                "median ms", "p99 ms", "rcpt ms", "ship ms", "assemb ms", "receipts", "shipments", "refused", "conflicts",
                "other", "extra rb", "prepared", "stock");
    for (const RunFigures &figures : runs) {
        const bool invoicesAgree = figures.serverInvoices == figures.postings;
        std::printf("%9d %9d %10.1f %9.2f %8.2f %8.2f %8.2f %9.2f %8d %9d %8d %9d %6d %8lld %8d %6s\n", figures.processes,
                    figures.postings, double(figures.postings) / figures.seconds, figures.medianMs, figures.p99Ms,
                    figures.receiptMedianMs, figures.shipmentMedianMs, figures.assemblingMs, figures.receipts, figures.shipments,
                    figures.refusals, figures.conflicts, figures.others, figures.extraRollbacks, figures.preparedLeft,
                    figures.mismatches == 0 && invoicesAgree ? "ok" : "WRONG");
        if (!invoicesAgree)
            std::printf("  the server holds %d new invoices, the workstations posted %d\n", figures.serverInvoices,
                        figures.postings);
    }
    stopBenchServer();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    try {
        if (arguments.size() > 1 && arguments.at(1) == workstationArgument)
            return runWorkstation(arguments);
        return runLoad(arguments);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.message()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    stopBenchServer();
    return 1;
}
