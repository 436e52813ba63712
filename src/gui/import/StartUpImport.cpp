/*
 * Runs the conversion of Paradox tables as one straight sequence: finish an interrupted
 * replacement, search, ask, convert, report. Finding no tables or a refused question ends it
 * silently, and nothing here catches a Failure, so it goes to the caller.
 */
#include "gui/import/StartUpImport.h"

#include "gui/import/ImportProgressDialog.h"
#include "gui/widgets/MessageBoxes.h"
#include "import/ParadoxImport.h"
#include "storage/Clock.h"
#include "storage/Places.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

void offerParadoxImport(const Places &places, MessageBoxes &boxes, const Clock &clock, QWidget *parent,
                        std::chrono::milliseconds dialogDelay)
{
    // Comes before the search, so that paradoxTables looks at the folder with the earlier
    // replacement completed.
    if (ParadoxImport::completeInterrupted(places.databaseFolder()))
        boxes.inform(QObject::tr("Замена таблиц прежней программы, прерванная в прошлый раз, завершена."));

    ParadoxImport import(places, clock.today());
    const QStringList found = import.paradoxTables();
    if (found.isEmpty())
        return;
    QStringList names;
    for (const QString &path : found)
        names << QDir::toNativeSeparators(path);
    const QString question =
        QObject::tr("Таблицы в папке «%1» записаны прежней программой (в формате Paradox):\n%2\n\n"
                    "Преобразовать их в таблицы этой программы? Копии прежних таблиц будут сохранены в папке рядом с ними.")
            .arg(QDir::toNativeSeparators(places.databaseFolder()), names.join(QLatin1Char('\n')));
    if (!boxes.confirm(question, MessageBoxes::Buttons::YesNo))
        return;

    // Declared outside the block because the result is needed after it, while the
    // application-modal progress dialog must be gone before the closing message is shown.
    ImportSummary summary;
    {
        ImportProgressDialog progress(parent, dialogDelay);
        summary = import.run(progress);
    }
    QStringList kept;
    for (const QString &folder : std::as_const(summary.keptIn))
        kept << QStringLiteral("«%1»").arg(QDir::toNativeSeparators(folder));
    QString text = QObject::tr("Таблицы преобразованы: файлов %1, записей %2.").arg(summary.tables.size()).arg(summary.rows);
    // The note takes a line of its own and is left out entirely when it is empty.
    if (const QString note = summary.linesWithoutInvoiceNote(); !note.isEmpty())
        text += QLatin1Char('\n') + note;
    text += QLatin1Char('\n') + QObject::tr("Копии прежних таблиц сохранены: %1.").arg(kept.join(QStringLiteral(", ")));
    boxes.inform(text);
}
