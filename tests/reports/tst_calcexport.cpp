/*
 * Runs the spreadsheet exports of the main window against a real office and checks the stored
 * workbooks cell by cell. A test fills the tables of a fresh program folder, opens the window with
 * start(), calls an export, and has the office store a copy that StoredWorkbook reads back. The
 * office is started once in initTestCase() and shared; cleanup() closes its workbooks after each
 * test, so window counts begin again at zero. Data goes in before start(), and changes to the
 * period or the parties come after it, because start() sets them.
 */
#include "ExportFixture.h"
#include "WindowTest.h"
#include "gui/app/MainWindow.h"
#include "gui/reports/ResultsBox.h"
#include "gui/reports/SpreadsheetExports.h"
#include "gui/widgets/DateEdit.h"
#include "reports/LibreOfficeCalc.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef ZARVO_HAVE_FREEXL
#include <freexl.h>
#endif

#include <memory>
#include <optional>

namespace {

// A cell as an independent reader of Excel files finds it: a text, a number, or nothing.
struct StoredCell {
    // Empty is the default, so a cell the reader never met counts as empty. Other takes what is
    // neither text nor number, so that such a cell fails both kinds of check.
    enum class Kind { Empty, Text, Number, Other };
    Kind kind = Kind::Empty;
    QString text;
    // Has a meaning for the kind Number alone; the other kinds leave it at zero.
    double number = 0;
};

// The first worksheet of an Excel 97 workbook, read with freexl.
class StoredWorkbook {
public:
    // Reads the whole sheet into memory and closes the file, so the object can be copied and kept
    // freely. A file that does not open, or a build without freexl, leaves read() false and no
    // cells.
    explicit StoredWorkbook(const QString &path)
    {
#ifdef ZARVO_HAVE_FREEXL
        const void *handle = nullptr;
        if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
            return;
        unsigned int rows = 0;
        unsigned short columns = 0;
        // If the sheet or its size cannot be had, the workbook counts as read but has no rows, and
        // the comparisons of its cells fail.
        if (freexl_select_active_worksheet(handle, 0) == FREEXL_OK
            && freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK) {
            m_rows = int(rows);
            for (unsigned int row = 0; row < rows; ++row) {
                for (unsigned short column = 0; column < columns; ++column) {
                    FreeXL_CellValue value;
                    // A cell that cannot be read is left out and so reads as empty.
                    if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
                        continue;
                    // freexl counts from zero, the tests count as the spreadsheet shows it: row 5,
                    // column 0 is kept as {6, 1}, which is A6. The text is copied here, before the
                    // handle it belongs to is closed.
                    m_cells.insert({int(row) + 1, int(column) + 1}, cellOf(value));
                }
            }
        }
        freexl_close(handle);
        m_read = true;
#else
        Q_UNUSED(path)
#endif
    }

    bool read() const
    {
        return m_read;
    }
    int rowCount() const
    {
        return m_rows;
    }
    StoredCell cell(int row, int column) const
    {
        // A cell that is not in the map gives a default one, which is empty; positions outside the
        // sheet are allowed.
        return m_cells.value({row, column});
    }
    QString text(int row, int column) const
    {
        const StoredCell found = cell(row, column);
        // The marker makes a failed comparison readable and keeps a number from passing as a text.
        // This matters for quantities, which are expected as texts such as "2,5".
        return found.kind == StoredCell::Kind::Text ? found.text : QStringLiteral("<not a text>");
    }
    std::optional<double> number(int row, int column) const
    {
        const StoredCell found = cell(row, column);
        // A text that merely looks like a number gives no value, so it never equals an expected
        // amount.
        return found.kind == StoredCell::Kind::Number ? std::optional<double>(found.number) : std::nullopt;
    }
    bool empty(int row, int column) const
    {
        return cell(row, column).kind == StoredCell::Kind::Empty;
    }

private:
#ifdef ZARVO_HAVE_FREEXL
    static StoredCell cellOf(const FreeXL_CellValue &value)
    {
        // Texts may be stored in the cell or in the workbook's shared table, and numbers as
        // integers or as doubles. Each pair is one kind here, so 10 compares equal to 10.0 however
        // it was stored.
        switch (value.type) {
        case FREEXL_CELL_NULL: return {};
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: return {StoredCell::Kind::Text, QString::fromUtf8(value.value.text_value), 0};
        case FREEXL_CELL_INT: return {StoredCell::Kind::Number, QString(), double(value.value.int_value)};
        case FREEXL_CELL_DOUBLE: return {StoredCell::Kind::Number, QString(), value.value.double_value};
        default: return {StoredCell::Kind::Other, QString(), 0};
        }
    }
#endif
    bool m_read = false;
    int m_rows = 0;
    QMap<QPair<int, int>, StoredCell> m_cells;
};

// The build gives this folder. The Calc module and the workbook templates are taken from it.
const QString programFolder = QStringLiteral(ZARVO_PROGRAM_DIR);

// Whether a process runs whose command line names the text (the office's own profile folder).
bool processRunsWith(const QString &text)
{
    // Entries of /proc that are not processes have no command line to open, and a process may end
    // between the listing and the opening; both are passed over.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (commandLine.open(QIODevice::ReadOnly) && QString::fromUtf8(commandLine.readAll()).contains(text))
            return true;
    }
    return false;
}

} // namespace

// The exports into the real LibreOffice Calc, one headless office with its own profile for the
// whole test program; each workbook is stored as a copy and read back by freexl. Where the program
// was built without the LibreOffice module, or LibreOffice is not installed, the tests are skipped.
class CalcExportTest : public WindowTest<ScriptedMessageBoxes> {
    Q_OBJECT

    QTemporaryDir profile;
    QTemporaryDir copies;
    // Declared after the two folders, so it would also be destroyed before them: the office must
    // not outlive its profile.
    std::unique_ptr<LibreOfficeCalc> calc;

    // May be called once initTestCase() has found that the office module loaded; before that there
    // is nothing to point to.
    CalcOffice &office() { return *calc->office(); }
    // Call it after the tables are filled. The exports can be directed to the office once the
    // window exists, hence the order of the two steps.
    void start()
    {
        startWindow();
        prepareExports(*window, *calc);
    }
    // The workbook the export made, as stored in a copy.
    StoredWorkbook storedCopy(const char *name)
    {
        // Each caller gives a name of its own, so one test's copy does not stand in the way of
        // another's.
        const QString path = copies.filePath(QString::fromLatin1(name) + QStringLiteral(".xls"));
        office().storeCopyOfLastWorkbook(path);
        StoredWorkbook workbook(path);
        // A warning and not a check, as QVERIFY cannot be used in a function that returns a value.
        // The caller's comparisons then fail on the empty workbook.
        if (!workbook.read())
            qWarning("freexl could not read %s", qPrintable(path));
        return workbook;
    }

private slots:
    // A skip here skips all the tests of the class. The conditions run from the reader to the
    // module to the office itself, so the message names the first thing missing.
    void initTestCase()
    {
#ifndef ZARVO_HAVE_FREEXL
        QSKIP("freexl (libfreexl-dev) is not installed");
#endif
        if (!QFile::exists(programFolder + QLatin1Char('/') + LibreOfficeCalc::moduleFileName()))
            QSKIP("The program was built without the LibreOffice Calc module (libreoffice-dev)");
        // Both files are needed: LibreOffice may be installed without its Calc part.
        if (!QFile::exists(QStringLiteral(ZARVO_LIBREOFFICE_PROGRAM "/soffice.bin"))
            || !QFile::exists(QStringLiteral(ZARVO_LIBREOFFICE_PROGRAM "/libsclo.so")))
            QSKIP("LibreOffice Calc (libreoffice-calc) is not installed");
        QVERIFY(profile.isValid() && copies.isValid());
        OfficeOptions options;
        // The profile folder and the pipe name keep this office apart from one the user has open.
        // The process number in the pipe name lets two runs of the test go on side by side.
        options.forTheUser = false;
        options.profileFolder = profile.path();
        options.pipeName = QStringLiteral("zarvo_test_%1").arg(QCoreApplication::applicationPid());
        calc = std::make_unique<LibreOfficeCalc>(programFolder, options);
        // The module is loaded at this point; if that fails, its own message goes into the test's
        // output.
        QVERIFY2(calc->office(), qPrintable(calc->loadFailure()));
        // Starts the office once for all the tests.
        QCOMPARE(office().windowCount(), 0);
    }
    void cleanupTestCase()
    {
        // Dropped by hand, because the check below needs the office gone while the path of the
        // profile is still known.
        calc.reset();
        // The office of the tests has ended with them.
        QVERIFY(!processRunsWith(profile.path()));
    }
    // The exports look for their templates in the program folder of the test, so each test gets
    // fresh copies there and may remove one without harm to the others.
    void init()
    {
        makeFolder();
        for (const char *name : {"Отчёт.xls", "Накладная.xls", "Накладные.xls"}) {
            const QString fileName = QString::fromUtf8(name);
            QVERIFY(QFile::copy(programFolder + QLatin1Char('/') + fileName, folder->path() + QLatin1Char('/') + fileName));
        }
    }
    void cleanup()
    {
        // There is no office when the tests were skipped. Its workbooks are closed before the
        // window whose exports opened them.
        if (calc)
            office().closeAllWorkbooks();
        closeWindow();
    }

    void stockListFromRowSix()
    {
        // Each field has a different value, so a value written into the wrong column is noticed.
        // "007" would lose its zeros if it were stored as a number.
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2.5, 1234.5678, QStringLiteral("2004-01-26"),
                         QStringLiteral("Зима"), QStringLiteral("007"), QStringLiteral("Фабрика"), QStringLiteral("Россия"));
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("=1+1"), 3, 0.5, QStringLiteral("2004-02-01"),
                         QStringLiteral("26.01.2004"));
        start();
        window->spreadsheetExports()->exportStockList();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(office().windowCount(), 1);

        const StoredWorkbook sheet = storedCopy("stock");
        // The template's headings stay above the rows.
        QCOMPARE(sheet.text(5, 1), QStringLiteral("Категория"));
        // Columns 1 to 7 are texts, the quantity among them with its decimal comma.
        const QStringList texts{"Обувь", "Сапоги", "Зима", "007", "Фабрика", "Россия", "2,5"};
        for (int column = 1; column <= 7; ++column)
            QCOMPARE(sheet.text(6, column), texts[column - 1]);
        // The price is a number and keeps all four decimals; it is not rounded to 1234.57.
        QCOMPARE(sheet.number(6, 8), std::optional<double>(1234.5678));
        QCOMPARE(sheet.text(6, 9), QStringLiteral("26.01.2004"));
        // Texts that look like a formula, a date or a number stay texts.
        QCOMPARE(sheet.text(7, 2), QStringLiteral("=1+1"));
        QCOMPARE(sheet.text(7, 3), QStringLiteral("26.01.2004"));
        QCOMPARE(sheet.text(7, 7), QStringLiteral("3"));
        QCOMPARE(sheet.number(7, 8), std::optional<double>(0.5));
        // The row after the two records is empty, so nothing was written past the end.
        QVERIFY(sheet.empty(8, 1));
    }

    void manyRowsGoInBlocks()
    {
        const int records = 2500;
        // The quantity and the price follow from the record's number, so a shifted row shows at
        // once. Quarters are exact in binary, which the exact comparison of the prices relies on.
        for (int record = 0; record < records; ++record)
            folder->addStock(QStringLiteral("Чай"), QStringLiteral("Сорт %1").arg(record), record, record / 4.0);
        start();
        window->spreadsheetExports()->exportStockList();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        const StoredWorkbook sheet = storedCopy("many");
        // Five rows of headings and one row for each record: 2505.
        QCOMPARE(sheet.rowCount(), 5 + records);
        // The first two, the last, and three neighbours from deep in the list. Record 2222, for
        // instance, belongs in row 2228 with the quantity "2222" and the price 555.5.
        for (const int record : {0, 1, 2221, 2222, 2223, records - 1}) {
            QCOMPARE(sheet.text(6 + record, 2), QStringLiteral("Сорт %1").arg(record));
            QCOMPARE(sheet.text(6 + record, 7), QString::number(record));
            QCOMPARE(sheet.number(6 + record, 8), std::optional<double>(record / 4.0));
        }
    }

    void currentInvoiceWithItsHeader()
    {
        // The number is kept because the title of the workbook names the invoice by it.
        const int code = addInvoiceOfTwoLines(*folder);
        start();
        // The export takes the current invoice, so the page is switched before the call.
        window->pageControl()->setCurrentIndex(1);
        window->spreadsheetExports()->exportInvoice();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));

        const StoredWorkbook sheet = storedCopy("invoice");
        QCOMPARE(sheet.text(2, 1), QStringLiteral("Накладная № %1 от 10.03.2004 14:30:00").arg(code));
        QVERIFY(sheet.empty(3, 1));
        QCOMPARE(sheet.text(4, 1),
                 QStringLiteral("Отправитель: Склад") + QString(15, QLatin1Char(' ')) + QStringLiteral("Получатель: Магазин"));
        QCOMPARE(sheet.text(6, 9), QStringLiteral("Сумма"));
        QCOMPARE(sheet.text(7, 1), QStringLiteral("Чай"));
        QCOMPARE(sheet.text(7, 7), QStringLiteral("2,5"));
        QCOMPARE(sheet.number(7, 8), std::optional<double>(0.3334));
        // The amount of the line: 2.5 × 0.3334 = 0.8335, kept with four decimals.
        QCOMPARE(sheet.number(7, 9), std::optional<double>(0.8335));
        QCOMPARE(sheet.number(8, 9), std::optional<double>(10));
        // Two lines fill rows 7 and 8, and the next one must be free.
        QVERIFY(sheet.empty(9, 1));
    }

    void invoiceListOfThePeriod()
    {
        addPeriodInvoices(*folder);
        start();
        window->spreadsheetExports()->exportInvoiceList();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));

        const StoredWorkbook sheet = storedCopy("invoices");
        QCOMPARE(sheet.text(6, 1), QStringLiteral("Номер"));
        QCOMPARE(sheet.text(7, 1), QStringLiteral("1"));
        QCOMPARE(sheet.text(7, 2), QStringLiteral("Склад"));
        QCOMPARE(sheet.text(7, 3), QStringLiteral("Магазин"));
        // The total stored with the invoice, 1234.5, and not the sum of its lines, which is far
        // smaller.
        QCOMPARE(sheet.number(7, 4), std::optional<double>(1234.5));
        QCOMPARE(sheet.text(7, 5), QStringLiteral("10.03.2004 14:30:00"));
        // The second invoice is dated at midnight, and a midnight date is written without its
        // time.
        QCOMPARE(sheet.text(8, 5), QStringLiteral("10.03.2004"));
        QVERIFY(sheet.empty(9, 1));
    }

    void periodWithoutInvoices()
    {
        addPeriodInvoices(*folder);
        start();
        // One day after both invoices, so the period holds none. It is set after start(), which
        // had chosen the 10th.
        window->results()->setPeriodDates(QDate(2004, 3, 11));
        // The list of goods does nothing at all.
        window->spreadsheetExports()->exportGoods();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(office().windowCount(), 0);
        // The list of invoices opens its workbook with no rows.
        window->spreadsheetExports()->exportInvoiceList();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(office().windowCount(), 1);
        const StoredWorkbook sheet = storedCopy("empty");
        QCOMPARE(sheet.text(6, 1), QStringLiteral("Номер"));
        QVERIFY(sheet.empty(7, 1));
    }

    void goodsListWithOnlyARecipient()
    {
        addPeriodInvoices(*folder);
        start();
        // Of the two invoices only the first goes to "Магазин", so the list must hold its tea and
        // not the coffee of the other.
        window->results()->recipientBox()->setCurrentText(QStringLiteral("Магазин"));
        window->spreadsheetExports()->exportGoods();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));

        const StoredWorkbook sheet = storedCopy("goods");
        // The template is read by the same reader, so the two can be compared without writing the
        // template's text into the test.
        const StoredWorkbook model(folder->path() + QStringLiteral("/Накладная.xls"));
        QVERIFY(model.read());
        QCOMPARE(sheet.text(2, 1), QStringLiteral("Список товара с 10.03.2004 по 10.03.2004"));
        // A3 stays as the template has it.
        QCOMPARE(sheet.cell(3, 1).kind, model.cell(3, 1).kind);
        QCOMPARE(sheet.cell(3, 1).text, model.cell(3, 1).text);
        // With no sender chosen, the line begins with the recipient and has neither the sender's
        // part nor the gap between them.
        QCOMPARE(sheet.text(4, 1), QStringLiteral("Получатель: Магазин"));
        QCOMPARE(sheet.text(7, 1), QStringLiteral("Чай"));
        QCOMPARE(sheet.text(7, 7), QStringLiteral("2,5"));
        QCOMPARE(sheet.number(7, 8), std::optional<double>(0.3333));
        // The amount is rounded to four decimals: 2.5 × 0.3333 = 0.83325 becomes 0.8333.
        QCOMPARE(sheet.number(7, 9), std::optional<double>(0.8333));
        QVERIFY(sheet.empty(8, 1));
    }

    void emptyDateStartsNoWorkbook()
    {
        addPeriodInvoices(*folder);
        start();
        // Cleared after start(), which fills in both dates of the period.
        window->results()->endDate()->clear();
        window->spreadsheetExports()->exportInvoiceList();
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("Укажите правильно даты!")});
        // The dates are checked before the office is asked for anything, so no window was opened.
        QCOMPARE(office().windowCount(), 0);
    }

    void missingTemplateShowsTheApplicationThenTheError()
    {
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 1, 1);
        // Removed from the test's own folder; the program's template stays for the next test.
        QVERIFY(QFile::remove(folder->path() + QStringLiteral("/Отчёт.xls")));
        start();
        window->spreadsheetExports()->exportStockList();
        // One message for the failure, naming the full path of the template that was looked for.
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(
            boxes.errors().first().startsWith(
                QStringLiteral("Не удалось создать книгу по шаблону «%1».").arg(folder->path() + QStringLiteral("/Отчёт.xls"))),
            qPrintable(boxes.errors().first()));
        // The office shows its start window instead of the workbook.
        QCOMPARE(office().windowCount(), 1);
    }
};

// One object of the class serves the whole run, which is how the tests come to share the office
// and its two folders.
QTEST_MAIN(CalcExportTest)
#include "tst_calcexport.moc"
