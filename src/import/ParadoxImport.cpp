#include "import/ParadoxImport.h"

#include "import/ParadoxTable.h"
#include "import/TableConversion.h"
#include "import/TableLayouts.h"
#include "storage/Failure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

struct ParadoxImport::Source {
    QString path;
    const TableLayouts::Layout *layout = nullptr;
};

namespace {

const char journalName[] = "ParadoxImport.journal";
const char journalHeading[] = "Zarvo: replacement of Paradox tables";

// A test of an interrupted import names, in this environment variable, the point at which the
// process stops and waits to be killed: "between-tables" after the first table is converted,
// "while-replacing" after the first file is renamed into place.
void holdForTest(const char *point)
{
    if (qEnvironmentVariable("ZARVO_IMPORT_TEST_HOLD") != QLatin1String(point))
        return;
    std::fprintf(stderr, "import held at %s\n", point);
    std::fflush(stderr);
    for (;;)
        QThread::sleep(1);
}

// What an import has written so far, files and folders, removed when it fails before they are
// handed over to the replacement.
class Leftovers {
public:
    Leftovers() = default;
    ~Leftovers()
    {
        for (const QString &path : std::as_const(m_paths)) {
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }
    Leftovers(const Leftovers &) = delete;
    Leftovers &operator=(const Leftovers &) = delete;
    void add(const QString &path) { m_paths << path; }
    void release() { m_paths.clear(); }

private:
    QStringList m_paths;
};

// Renames over an existing file in one step, as the system's rename does; QFile::rename refuses.
void replaceFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Failure(QObject::tr("Не удалось заменить файл «%1» файлом «%2»: %3")
                          .arg(to, from, QString::fromLocal8Bit(std::strerror(errno))));
}

// The new file keeps what the file system says about the original: who may write it, and the
// day of its last change, from which the daily backup names its copy.
void keepAttributes(const QString &original, const QString &copy)
{
    QFile::setPermissions(copy, QFile::permissions(original));
    QFile file(copy);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QFileInfo(original).lastModified(), QFileDevice::FileModificationTime);
}

// A folder beside the given one, named after it and the day, that does not exist yet.
QString copiesFolder(const QString &folder, const QDate &today)
{
    const QFileInfo info(QDir::cleanPath(folder));
    const QString base = info.absolutePath() + QLatin1Char('/') + info.fileName() + QStringLiteral(".paradox-")
                         + today.toString(QStringLiteral("yyyy-MM-dd"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QStringLiteral("-%1").arg(n);
    return candidate;
}

// The original and the files of the same table beside it (its index and memo files), which
// belong to a complete copy of a Paradox table.
QStringList tableFiles(const QString &path)
{
    const QFileInfo info(path);
    QStringList files{info.absoluteFilePath()};
    const QString prefix = info.completeBaseName() + QLatin1Char('.');
    for (const QFileInfo &other : QDir(info.absolutePath()).entryInfoList({prefix + QLatin1Char('*')}, QDir::Files)) {
        if (other.fileName() != info.fileName() && !other.fileName().endsWith(ParadoxImport::temporarySuffix()))
            files << other.absoluteFilePath();
    }
    return files;
}

struct Replacement {
    QString temporary;
    QString original;
    QString copy;
    // The original as it was read, to see whether something wrote it since.
    QDateTime modified = {};
    qint64 size = -1;
};

QString journalPath(const QString &databaseFolder)
{
    return QDir(databaseFolder).filePath(QString::fromLatin1(journalName));
}

void writeJournal(const QString &path, const std::vector<Replacement> &replacements)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(QObject::tr("Не удалось записать файл «%1»: %2").arg(path, file.errorString()));
    QByteArray text = QByteArray(journalHeading) + '\n';
    for (const Replacement &entry : replacements)
        text += (entry.temporary + QLatin1Char('\t') + entry.original + QLatin1Char('\t') + entry.copy).toUtf8() + '\n';
    file.write(text);
    if (!file.commit())
        throw Failure(QObject::tr("Не удалось записать файл «%1»: %2").arg(path, file.errorString()));
    syncToDisk(QFileInfo(path).absolutePath());
}

std::vector<Replacement> readJournal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QObject::tr("Не удалось прочитать файл «%1»: %2").arg(path, file.errorString()));
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != journalHeading)
        throw Failure(QObject::tr("Файл «%1» повреждён: замена таблиц не может быть завершена.").arg(path));
    std::vector<Replacement> replacements;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const QStringList parts = QString::fromUtf8(lines.at(i)).split(QLatin1Char('\t'));
        if (parts.size() != 3)
            throw Failure(QObject::tr("Файл «%1» повреждён: замена таблиц не может быть завершена.").arg(path));
        replacements.push_back({parts.at(0), parts.at(1), parts.at(2)});
    }
    return replacements;
}

// A table file of the program: an SQLite database file, as its first bytes say.
bool isTableFileOfOurs(const QString &path)
{
    static constexpr char sqliteHeader[] = "SQLite format 3";
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(sizeof sqliteHeader) == QByteArray(sqliteHeader, sizeof sqliteHeader);
}

void syncFolders(const std::vector<Replacement> &replacements)
{
    QSet<QString> folders;
    for (const Replacement &entry : replacements)
        folders.insert(QFileInfo(entry.original).absolutePath());
    for (const QString &folder : std::as_const(folders))
        syncToDisk(folder);
}

} // namespace

QString ImportSummary::linesWithoutInvoiceNote() const
{
    if (linesWithoutInvoice == 0)
        return {};
    return QObject::tr("Строк накладных без накладной: %1. Они перенесены как есть; их не было видно и в прежней программе.")
        .arg(linesWithoutInvoice);
}

ImportPlaces ImportPlaces::ofProgram(const Places &places)
{
    return {places.databaseFolder(), places.workingTablePath(), places.backupFolder()};
}

ImportPlaces ImportPlaces::ofTablesFolder(const QString &folder)
{
    const QDir tables(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    return {tables.path(), tables.filePath(QStringLiteral("Temp.db")),
            QDir::cleanPath(tables.filePath(QStringLiteral("../Recoil")))};
}

ParadoxImport::ParadoxImport(ImportPlaces places, const QDate &today) : m_places(std::move(places)), m_today(today) {}

ParadoxImport::ParadoxImport(const Places &places, const QDate &today) : ParadoxImport(ImportPlaces::ofProgram(places), today) {}

QStringList ParadoxImport::paradoxTables() const
{
    QStringList found;
    for (const char *name : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB"}) {
        const QString path = QDir(m_places.databaseFolder).filePath(QString::fromLatin1(name));
        if (ParadoxTable::isParadoxTable(path))
            found << path;
    }
    if (ParadoxTable::isParadoxTable(m_places.workingTable))
        found << m_places.workingTable;
    return found;
}

std::vector<ParadoxImport::Source> ParadoxImport::sources() const
{
    std::vector<Source> found;
    const std::pair<const char *, const TableLayouts::Layout *> tables[] = {
        {"ZarvoBase.DB", &TableLayouts::stock()},
        {"Invoice1.DB", &TableLayouts::invoiceHeaders()},
        {"Invoice2.DB", &TableLayouts::invoiceLines()},
    };
    QStringList others;
    for (const auto &[name, layout] : tables) {
        const QString path = QDir(m_places.databaseFolder).filePath(QString::fromLatin1(name));
        if (ParadoxTable::isParadoxTable(path))
            found.push_back({path, layout});
        else
            others << QString::fromLatin1(name);
    }
    // Invoice lines point at their headers and the stock goes with its invoices: the three are
    // converted together or not at all.
    if (!found.empty() && !others.isEmpty())
        throw Failure(QObject::tr("В папке «%1» в формате Paradox не все три таблицы: %2 — не таблицы Paradox. "
                                  "Таблицы прежней программы преобразуются только все вместе.")
                          .arg(m_places.databaseFolder, others.join(QStringLiteral(", "))));
    // The working table and the backup copies are each a Paradox table or a table file of ours.
    // Anything else is read as a Paradox table, so that one that cannot be read stops the import
    // with its reason instead of staying behind unconverted.
    const auto takeAlone = [&found](const QString &path, const TableLayouts::Layout &layout) {
        if (!isTableFileOfOurs(path))
            found.push_back({path, &layout});
    };
    if (QFileInfo::exists(m_places.workingTable))
        takeAlone(m_places.workingTable, TableLayouts::working());
    const QDir backups(m_places.backupFolder);
    for (const QFileInfo &copy : backups.entryInfoList({QStringLiteral("*.DB")}, QDir::Files, QDir::Name))
        takeAlone(copy.absoluteFilePath(), TableLayouts::stock());
    return found;
}

ImportSummary ParadoxImport::run(ImportProgress &progress)
{
    completeInterrupted(m_places.databaseFolder);
    const std::vector<Source> planned = sources();
    ImportSummary summary;
    if (planned.empty())
        return summary;

    // Every table is read and its fields checked before anything is written.
    ImportStep step;
    step.tables = static_cast<int>(planned.size());
    std::vector<qint64> rows;
    // Each original as it stands before any of it is read, to see afterwards whether something
    // wrote it meanwhile: the file's facts are taken now, not when first asked for.
    std::vector<std::pair<QDateTime, qint64>> asRead;
    for (const Source &source : planned) {
        // What an earlier import left half-written is ours to throw away.
        QFile::remove(source.path + temporarySuffix());
        const QFileInfo original(source.path);
        asRead.emplace_back(original.lastModified(), original.size());
        const ParadoxTable table(source.path);
        TableLayouts::map(table, *source.layout);
        rows.push_back(table.recordCount());
        step.allRows += table.recordCount();
    }

    Leftovers leftovers;
    std::vector<Replacement> replacements;
    QString headersFile;
    QString linesFile;
    for (size_t i = 0; i < planned.size(); ++i) {
        if (i == 1)
            holdForTest("between-tables");
        const Source &source = planned[i];
        const ParadoxTable table(source.path);
        const TableLayouts::Mapping mapping = TableLayouts::map(table, *source.layout);
        const QString temporary = source.path + temporarySuffix();
        leftovers.add(temporary);
        step.file = source.path;
        step.table = static_cast<int>(i) + 1;
        step.rows = rows[i];
        const qint64 before = step.allRowsDone;
        convertTable(table, mapping, temporary, [&](qint64 done) {
            step.rowsDone = done;
            step.allRowsDone = before + done;
            return progress.report(step);
        });
        keepAttributes(source.path, temporary);
        step.rowsDone = rows[i];
        step.allRowsDone = before + rows[i];
        progress.tableDone(step);
        replacements.push_back({temporary, source.path, QString(), asRead[i].first, asRead[i].second});
        summary.tables << source.path;
        summary.rows += rows[i];
        if (source.layout == &TableLayouts::invoiceHeaders())
            headersFile = source.path;
        if (source.layout == &TableLayouts::invoiceLines())
            linesFile = source.path;
    }
    if (!headersFile.isEmpty() && !linesFile.isEmpty())
        summary.linesWithoutInvoice = countLinesWithoutInvoice(linesFile + temporarySuffix(), headersFile + temporarySuffix());
    // The last moment at which stopping changes nothing.
    if (!progress.report(step))
        throw ImportCancelled();

    // The originals are copied before anything is replaced, each folder's into a dated folder beside it.
    QHash<QString, QString> copiesOf;
    for (Replacement &entry : replacements) {
        const QString folder = QFileInfo(entry.original).absolutePath();
        if (!copiesOf.contains(folder)) {
            const QString copies = copiesFolder(folder, m_today);
            if (!QDir().mkpath(copies))
                throw Failure(QObject::tr("Не удалось создать папку «%1» для копий прежних таблиц.").arg(copies));
            leftovers.add(copies);
            copiesOf.insert(folder, copies);
            summary.keptIn << copies;
        }
        const QString copies = copiesOf.value(folder);
        for (const QString &file : tableFiles(entry.original)) {
            const QString copy = QDir(copies).filePath(QFileInfo(file).fileName());
            if (!QFile::copy(file, copy) || QFileInfo(copy).size() != QFileInfo(file).size())
                throw Failure(
                    QObject::tr("Не удалось сохранить копию файла «%1» в папке «%2». Проверьте, есть ли место на диске.")
                        .arg(file, copies));
            keepAttributes(file, copy);
            syncToDisk(copy);
        }
        entry.copy = QDir(copies).filePath(QFileInfo(entry.original).fileName());
    }
    for (const QString &copies : std::as_const(summary.keptIn)) {
        syncToDisk(copies);
        syncToDisk(QFileInfo(copies).absolutePath());
    }

    // A table that changed since it was read (the earlier program still at work on another
    // workstation) would lose the records written meanwhile.
    for (const Replacement &entry : replacements) {
        const QFileInfo now(entry.original);
        if (now.lastModified() != entry.modified || now.size() != entry.size)
            throw Failure(QObject::tr("Таблица «%1» изменилась, пока шло преобразование: её, видимо, меняет прежняя программа. "
                                      "Закройте прежнюю программу на всех рабочих местах и повторите преобразование.")
                              .arg(entry.original));
    }

    // From the list on, the replacement is finished even if this process is not: the new files
    // it names are on the disk before it is.
    syncFolders(replacements);
    writeJournal(journalPath(m_places.databaseFolder), replacements);
    leftovers.release();
    for (size_t i = 0; i < replacements.size(); ++i) {
        replaceFile(replacements[i].temporary, replacements[i].original);
        if (i == 0)
            holdForTest("while-replacing");
    }
    syncFolders(replacements);
    QFile::remove(journalPath(m_places.databaseFolder));
    syncToDisk(m_places.databaseFolder);
    return summary;
}

bool ParadoxImport::completeInterrupted(const QString &databaseFolder)
{
    const QString journal = journalPath(databaseFolder);
    if (!QFileInfo::exists(journal))
        return false;
    const std::vector<Replacement> replacements = readJournal(journal);
    // Every new file was complete and checked before the list was written: the replacement is
    // finished unless one of them has gone, with its original still in place.
    bool finishable = true;
    for (const Replacement &entry : replacements) {
        if (!QFileInfo::exists(entry.temporary) && ParadoxTable::isParadoxTable(entry.original))
            finishable = false;
    }
    if (finishable) {
        for (const Replacement &entry : replacements) {
            if (QFileInfo::exists(entry.temporary))
                replaceFile(entry.temporary, entry.original);
        }
    } else {
        // Back to the originals: each replaced one returns from its copy, under a temporary name first.
        for (const Replacement &entry : replacements) {
            if (ParadoxTable::isParadoxTable(entry.original)) {
                QFile::remove(entry.temporary);
                continue;
            }
            QFile::remove(entry.temporary);
            if (!QFile::copy(entry.copy, entry.temporary))
                throw Failure(
                    QObject::tr("Не удалось вернуть прежнюю таблицу «%1» из копии «%2».").arg(entry.original, entry.copy));
            syncToDisk(entry.temporary);
            replaceFile(entry.temporary, entry.original);
        }
    }
    syncFolders(replacements);
    QFile::remove(journal);
    syncToDisk(databaseFolder);
    return true;
}
