// The four printed reports of the main window, each written to a PDF file by the printers of the
// tests and read back with pdftotext.
#include "PdfPrinters.h"
#include "TypeText.h"
#include "WindowTest.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/JournalArea.h"
#include "gui/printing/GridPrinter.h"
#include "gui/reports/PrintedReports.h"
#include "gui/reports/ResultsBox.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/DateEdit.h"
#include "reports/ReportTexts.h"
#include "storage/Failure.h"
#include "storage/TextForms.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// The lines of a report from its column titles on, which start with `firstTitle`.
QStringList gridLines(const QString &report, const QString &firstTitle)
{
    // When no line starts with the title the result is empty, and the value() calls of the tests
    // then read empty strings, so a comparison fails instead of an index running out of range.
    const QStringList lines = pdfLines(report);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(firstTitle))
            return lines.mid(i);
    }
    return {};
}

} // namespace

// Drives the main window as a user would, by clicks and typing, and reads what the report buttons
// send to the test printers. A test first fills the folder, then starts the window, hands over the
// printers, opens the tab with the button and presses it. Besides the report's text, the tests
// check that the journal's grids are back to their own models and columns afterwards, because the
// period reports make use of them.
class PrintedReportsTest : public WindowTest<> {
    Q_OBJECT

    PdfPrinters printers;
    int lateInvoice = 0; // 10.03.2004 23:59:00, 12,5

    // These shortcuts go through the window, so they are for use after startWindow().
    PrintedReports *reports() const { return window->printedReports(); }
    ResultsBox *results() const { return window->results(); }
    DataGrid *journalGrid() const { return window->journal()->journalGrid(); }
    DataGrid *linesGrid() const { return window->journal()->linesGrid(); }

    // The numbers are those used in the data tables: 1 for the stock list, 9 for the current
    // invoice, 11 for the list of invoices and 12, taken by the default, for the goods.
    QToolButton *buttonOf(int number) const
    {
        switch (number) {
        case 1: return reports()->stockListButton();
        case 9: return reports()->invoiceButton();
        case 11: return reports()->invoiceListButton();
        default: return reports()->goodsButton();
        }
    }
    void press(QToolButton *button)
    {
        // A button on a tab that is not current is not visible, so the tab has to be opened
        // before. On failure QVERIFY leaves only this helper; the calling test goes on but is
        // still marked as failed.
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void choosePeriod(const QString &start, const QString &end, const QString &sender = {}, const QString &recipient = {})
    {
        replaceText(results()->startDate(), start);
        replaceText(results()->endDate(), end);
        // The boxes are editable, so a name missing from their lists, such as one with a trailing
        // blank, can be set as well. The empty defaults clear both boxes.
        results()->senderBox()->setCurrentText(sender);
        results()->recipientBox()->setCurrentText(recipient);
    }
    // The journal's current invoice, chosen by a click on its row.
    void clickInvoice(int row)
    {
        QTableView *view = journalGrid()->tableView();
        // Item views take mouse events on their viewport, and visualRect() gives positions in its
        // coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 1)).center());
        // The click has to move the record set's current row too, not just the selection on
        // screen.
        QCOMPARE(window->invoiceLists().journal.currentRow(), row);
    }
    void fillInvoices()
    {
        // The line names have no blanks, since a cell's text wraps at blanks and would then spread
        // over several lines of the report. The amount of each header is quantity × price, so the
        // second invoice comes to 5 × 2.5 = 12.5.
        const struct {
            const char *postedAt, *sender, *recipient, *line;
            double quantity, price;
        } invoices[] = {
            {"2004-03-09 23:59:59", "Склад", "Магазин", "накануне", 1, 10},
            {"2004-03-10 23:59:00", "Склад", "Магазин", "в23:59", 5, 2.5},
            {"2004-03-11 00:00:00", "База", "Магазин", "вполночь", 3, 100},
            {"2004-03-11 00:00:01", "Склад", "Киоск", "надругойдень", 1, 10},
        };
        for (const auto &invoice : invoices) {
            const int code = folder->addHeader(QString::fromUtf8(invoice.postedAt), QString::fromUtf8(invoice.sender),
                                               QString::fromUtf8(invoice.recipient), invoice.quantity * invoice.price);
            folder->addLine(code, QString::fromUtf8(invoice.line), QStringLiteral("Чай"), invoice.quantity, invoice.price);
            // Just one invoice has this price, and 2.5 is exact in binary, so comparing with ==
            // finds it.
            if (invoice.price == 2.5)
                lateInvoice = code;
        }
    }

    // Presses the button: the report it showed, when it showed no box.
    QString reportOf(QToolButton *button)
    {
        press(button);
        // A box shown earlier in the test counts as well. The empty string returned then makes the
        // caller's checks on the text fail, with the warning telling why.
        if (!boxes.shown.isEmpty()) {
            qWarning() << "boxes shown:" << boxes.texts();
            return QString();
        }
        return printers.lastReport();
    }
    // The window over the four invoices, its reports going to the PDF files, on the journal's tab.
    void startOnTheJournal()
    {
        // The invoices go in before the window starts so that it lists them from the beginning.
        // The printers can be set only once the window and its reports exist.
        fillInvoices();
        startWindow();
        reports()->setPrinters(printers);
        window->pageControl()->setCurrentIndex(1);
    }

private slots:
    void init()
    {
        makeFolder();
        // Drops the reports of the test before and brings back the default installed printers,
        // which withoutPrinter() empties.
        printers = {};
    }
    void cleanup() { closeWindow(); }

    void theButtonsStandWhereTheUserLooks()
    {
        startWindow();
        reports()->setPrinters(printers);
        // The stock button shares a parent with the stock list; the button for the current invoice
        // stands in the journal's side area but outside the box for the period, where the two
        // period buttons are.
        QVERIFY(window->stockList()->parentWidget()->isAncestorOf(reports()->stockListButton()));
        QVERIFY(window->journal()->sideArea()->isAncestorOf(reports()->invoiceButton()));
        QVERIFY(!results()->isAncestorOf(reports()->invoiceButton()));
        QVERIFY(results()->isAncestorOf(reports()->invoiceListButton()));
        QVERIFY(results()->isAncestorOf(reports()->goodsButton()));
        QCOMPARE(reports()->stockListButton()->toolTip(), QStringLiteral("Распечатать"));
        QCOMPARE(reports()->invoiceButton()->text(), QStringLiteral("Текущая накладная"));
        QCOMPARE(reports()->invoiceListButton()->text(), QStringLiteral("Список накладных"));
        QCOMPARE(reports()->goodsButton()->text(), QStringLiteral("Список товара"));
        // The period's fields hold today after start-up.
        QCOMPARE(results()->startDate()->text(), QStringLiteral("26.01.2004"));
        QCOMPARE(results()->endDate()->text(), QStringLiteral("26.01.2004"));
    }

    void theNamesOfThePeriodAreTheUsers()
    {
        fillInvoices();
        startWindow();
        window->pageControl()->setCurrentIndex(1);
        // Not the lists' first names: a box is given only when the user gives it.
        QCOMPARE(results()->senderBox()->currentText(), QString());
        QCOMPARE(results()->recipientBox()->currentText(), QString());
        // A name typed stays through a refresh of the lists.
        results()->senderBox()->setFocus();
        // No invoice has this name, so a refresh that reset the box to a name from its list would
        // lose it.
        typeText(results()->senderBox()->lineEdit(), QStringLiteral("Рынок"));
        window->refreshAll();
        QCOMPARE(results()->senderBox()->currentText(), QStringLiteral("Рынок"));
        QCOMPARE(results()->recipientBox()->currentText(), QString());
    }

    void aPeriodDatePickedFromTheCalendar()
    {
        startOnTheJournal();
        DateEdit *start = results()->startDate();
        start->setFocus();
        // F4 opens the calendar of the focused date field.
        QTest::keyClick(start, Qt::Key_F4);
        QCalendarWidget *calendar = start->calendar();
        QVERIFY(calendar && calendar->isVisible());
        // It opens on the date held by the field, which is the tests' fixed today.
        QCOMPARE(calendar->selectedDate(), QDate(2004, 1, 26));
        calendar->setSelectedDate(QDate(2004, 3, 10));
        // The date set above is just the calendar's selection; Return takes it over into the field
        // and closes the calendar. The key goes to the focused widget because the open calendar,
        // not the date field, has the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!calendar->isVisible());
        QCOMPARE(start->text(), QStringLiteral("10.03.2004"));
        replaceText(results()->endDate(), QStringLiteral("10.03.2004"));
        press(reports()->invoiceListButton());
        // The title names the picked date, so it reached the report and not just the field.
        QCOMPARE(pdfLines(printers.lastReport()).value(0), QStringLiteral("Список накладных с 10.03.2004 по 10.03.2004"));
    }

    void stockListAsTheListShowsIt()
    {
        // One of the goods is in stock and the other sold out, so hiding zero quantities leaves
        // exactly one row to print.
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 12.5);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли"), 0, 300);
        startWindow();
        reports()->setPrinters(printers);
        // Sold-out goods hidden: the report leaves them out too.
        window->stockList()->zeroCheckBox()->click();
        waitForLists(); // the footer's sums are in, as the user sees them before printing
        press(reports()->stockListButton());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(printers.reports.size(), 1);
        const QStringList lines = pdfLines(printers.lastReport());
        QCOMPARE(lines.value(0), QStringLiteral("Список товара на 26.01.2004"));
        // The titles (a long one wraps at its blank), the one row listed, the footer.
        const QStringList grid = gridLines(printers.lastReport(), QStringLiteral("Категория"));
        QVERIFY2(grid.value(0).startsWith(QStringLiteral("Категория Наименование Раздел Артикул Фирма Страна Кол-во")),
                 qPrintable(grid.value(0)));
        // Anchored at both ends, so the row must end with quantity 2, price 12,50, their product
        // 25,00 and the date. The gap in the middle leaves the other columns open.
        QCOMPARE(grid.filter(QRegularExpression(QStringLiteral("^Обувь Сапоги .*2 12,50 ₽ 25,00 ₽ 26.01.2004$")))
                     .size(),
                 1);
        QVERIFY2(grid.last().startsWith(QStringLiteral("Итого: 25,00")), qPrintable(grid.last()));
        // The footer cannot show whether the sold-out goods were left out, since they add 0 × 300
        // = 0 to the sum. Their name has to be looked for.
        QVERIFY(!printers.lastReport().contains(QStringLiteral("Туфли")));
    }

    // Numbers, amounts and dates stand whole in their cells, however narrow their columns are on
    // screen; the texts beside them wrap at their blanks instead.
    void amountsAreNeverSplit_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<double>("kol");
        QTest::addColumn<double>("price");
        // These are the two reports that print without a preview; both lay out a quantity, a price
        // and a sum.
        for (const int button : {1, 9}) {
            const char *report = button == 1 ? "stock list" : "current invoice";
            QTest::addRow("%s, a thousand", report) << button << 1.0 << 1000.0;
            // The product is about 1.5 trillion, which makes the sum the widest value of the row.
            QTest::addRow("%s, a million and decimals", report) << button << 1234567.125 << 1234567.125;
        }
    }
    void amountsAreNeverSplit()
    {
        QFETCH(int, button);
        QFETCH(double, kol);
        QFETCH(double, price);
        // Long enough to need several lines, with blanks as the places where it may wrap.
        const QString longName = QStringLiteral("Сапоги зимние на натуральном меху с застёжкой молнией");
        // The same goods are put where the report under test reads them: into the stock, or into
        // the one line of a single invoice.
        if (button == 1) {
            folder->addStock(QStringLiteral("Обувь"), longName, kol, price, QStringLiteral("2004-01-26"));
        } else {
            const int code = folder->addHeader(QStringLiteral("2004-03-10 12:00:00"), QStringLiteral("Склад"),
                                               QStringLiteral("Магазин"), kol * price);
            folder->addLine(code, QStringLiteral("Обувь"), longName, kol, price);
        }
        startWindow();
        reports()->setPrinters(printers);
        // Tab 0 holds the stock list and tab 1 the journal; press() needs the button's tab open.
        window->pageControl()->setCurrentIndex(button == 1 ? 0 : 1);
        DataGrid *grid = button == 1 ? window->stockList()->grid() : linesGrid();
        // Narrow on screen: the columns of numbers, amounts and dates.
        for (const QString &field :
             {QStringLiteral("Kol"), QStringLiteral("Price"), QStringLiteral("Summa"), QStringLiteral("Data")})
            grid->setColumnWidth(field, 20);
        const QString report = reportOf(buttonOf(button));
        // The lines are joined with line breaks, so a value split over two of them is not found as
        // a whole.
        const QString rows = gridLines(report, QStringLiteral("Категория")).join(QLatin1Char('\n'));
        // Whitespace of whatever kind, a non-breaking group separator included, becomes one plain
        // blank, which gives the expected values the spacing they are searched with.
        const auto whole = [](const QString &shown) { return shown.simplified(); };
        QStringList values{whole(TextForms::number(kol)), whole(TextForms::money(price)), whole(TextForms::money(kol * price))};
        // Only the stock list prints a date in its rows; it is the one given to addStock() above.
        if (button == 1)
            values << QStringLiteral("26.01.2004");
        for (const QString &value : std::as_const(values))
            QVERIFY2(rows.contains(value), qPrintable(value + QStringLiteral(" in\n") + rows));
        // The name wraps at its blanks: every word of it is whole.
        for (const QString &word : longName.split(QLatin1Char(' ')))
            QVERIFY2(rows.contains(QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(word))),
                     qPrintable(word + QStringLiteral(" in\n") + rows));
    }

    void withoutPrinter_data()
    {
        // The column previewed tells the two kinds of report apart: the period reports open a
        // preview and work without a printer, while the other two need one and must refuse.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("previewed");
        QTest::newRow("stock list") << 1 << false;
        QTest::newRow("current invoice") << 9 << false;
        QTest::newRow("list of invoices") << 11 << true;
        QTest::newRow("list of goods") << 12 << true;
    }
    void withoutPrinter()
    {
        QFETCH(int, button);
        QFETCH(bool, previewed);
        fillInvoices();
        startWindow();
        reports()->setPrinters(printers);
        // The reports use this same object, so emptying its list after setPrinters() still takes
        // effect.
        printers.installed.clear();
        window->pageControl()->setCurrentIndex(button == 1 ? 0 : 1);
        press(buttonOf(button));
        // A previewed report is recorded among the reports too, so the count tells whether one was
        // made at all.
        QCOMPARE(printers.reports.size(), previewed ? 1 : 0);
        if (previewed) {
            QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        } else {
            // Exactly one box, and a plain one rather than an error.
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.shown.first().kind, ScriptedMessageBoxes::Kind::Plain);
            QCOMPARE(boxes.shown.first().text, QStringLiteral("В системе не обнаружено установленного принтера!!!"));
        }
    }

    void currentInvoiceWithItsLinesAndTotal()
    {
        startOnTheJournal();
        // Row 1 is the second invoice, the one whose code is kept in lateInvoice.
        clickInvoice(1);
        const QString report = reportOf(reports()->invoiceButton());
        // Taken from the raw text and simplified line by line, because the empty lines between the
        // header lines are part of what is checked.
        QStringList header = report.split(QLatin1Char('\n')).mid(0, 6);
        for (QString &line : header)
            line = line.simplified();
        QCOMPARE(header, (QStringList{QStringLiteral("Накладная № %1 от 10.03.2004 23:59:00").arg(lateInvoice), QString(),
                                      QStringLiteral("Отправитель: Склад"), QString(), QStringLiteral("Получатель: Магазин"),
                                      QString()}));
        const QStringList grid = gridLines(report, QStringLiteral("Категория"));
        QVERIFY2(grid.value(0).endsWith(QStringLiteral("Кол-во Цена за ед. Всего")), qPrintable(grid.value(0)));
        QVERIFY2(grid.value(1).startsWith(QStringLiteral("в23:59 Чай 5 2,50")), qPrintable(grid.value(1)));
        QVERIFY2(grid.value(1).contains(QStringLiteral("12,50")), qPrintable(grid.value(1)));
        // The total below the grid is written in the general form, 12,5, while the row's own sum
        // above is money, 12,50.
        QCOMPARE(grid.value(2), QStringLiteral("Итого на сумму: 12,5 руб."));
        // The titles, the one line of the invoice and the total, so no line of another invoice got
        // in.
        QCOMPARE(grid.size(), 3);
        // An empty line stands between the grid and the total.
        QVERIFY(report.contains(QRegularExpression(QStringLiteral("\\n\\s*\\n\\s*Итого на сумму"))));
        // The grid printer is the journal's again, with nothing after its grid.
        QCOMPARE(reports()->journalPrinter()->grid(), journalGrid());
        // The total is set as the text after the grid for this report alone. Left in place, it
        // would be printed under the next one.
        QVERIFY(reports()->journalPrinter()->afterGridText().isEmpty());
    }

    void invoiceTotalInTheGeneralForm_data()
    {
        QTest::addColumn<QVariant>("summa");
        QTest::addColumn<QString>("total");
        QTest::newRow("whole") << QVariant(300.0) << QStringLiteral("Итого на сумму: 300 руб.");
        QTest::newRow("decimal comma") << QVariant(12.5) << QStringLiteral("Итого на сумму: 12,5 руб.");
        QTest::newRow("no group separator") << QVariant(1234567.0) << QStringLiteral("Итого на сумму: 1234567 руб.");
        // Rounded at the fourth decimal, not cut off: 0.12345 gives 0,1235.
        QTest::newRow("four decimals at most") << QVariant(0.12345) << QStringLiteral("Итого на сумму: 0,1235 руб.");
        // Rounding to four decimals leaves nothing of 0.00004, and it must come out as a plain 0
        // without decimals or an exponent.
        QTest::newRow("under a ten-thousandth") << QVariant(0.00004) << QStringLiteral("Итого на сумму: 0 руб.");
        // A null value, as an invoice without an amount would give, counts as zero.
        QTest::newRow("empty") << QVariant() << QStringLiteral("Итого на сумму: 0 руб.");
    }
    void invoiceTotalInTheGeneralForm()
    {
        QFETCH(QVariant, summa);
        QFETCH(QString, total);
        QCOMPARE(ReportTexts::invoiceTotal(summa), total);
    }

    void currentInvoiceOfAnEmptyJournal()
    {
        startWindow();
        reports()->setPrinters(printers);
        window->pageControl()->setCurrentIndex(1);
        // With no current invoice the report is still printed, without a box: number 0 and empty
        // date and names.
        press(reports()->invoiceButton());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        const QStringList lines = pdfLines(printers.lastReport());
        QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("Накладная № 0 от"), QStringLiteral("Отправитель:"),
                                               QStringLiteral("Получатель:")}));
        const QStringList grid = gridLines(printers.lastReport(), QStringLiteral("Категория"));
        // Just the titles and the total, without an empty row between them.
        QCOMPARE(grid.size(), 2);
        QCOMPARE(grid.value(1), QStringLiteral("Итого на сумму: 0 руб."));
    }

    void invoicesOfThePeriod_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("dates");
        const QString day = QStringLiteral("10.03.2004");
        // An invoice posted exactly at midnight prints its date without a time, so 2004-03-11
        // 00:00:00 is expected as "11.03.2004".
        QTest::newRow("one day, its 23:59 and the midnight after")
            << day << day << QString() << QString() << QStringList{QStringLiteral("Список накладных с 10.03.2004 по 10.03.2004")}
            << QStringList{QStringLiteral("10.03.2004 23:59:00"), QStringLiteral("11.03.2004")};
        QTest::newRow("reversed period: empty")
            << QStringLiteral("12.03.2004") << day << QString() << QString()
            << QStringList{QStringLiteral("Список накладных с 12.03.2004 по 10.03.2004")} << QStringList{};
        QTest::newRow("recipient only") << day << QStringLiteral("11.03.2004") << QString() << QStringLiteral("Магазин")
                                        << QStringList{QStringLiteral("Список накладных с 10.03.2004 по 11.03.2004"),
                                                       QStringLiteral("Получатель: Магазин")}
                                        << QStringList{QStringLiteral("10.03.2004 23:59:00"), QStringLiteral("11.03.2004")};
        // The period covers all four invoices, and the two names together leave the one at
        // 00:00:01. Its hour prints without a leading zero.
        QTest::newRow("sender and recipient")
            << QStringLiteral("09.03.2004") << QStringLiteral("11.03.2004") << QStringLiteral("Склад") << QStringLiteral("Киоск")
            << QStringList{QStringLiteral("Список накладных с 09.03.2004 по 11.03.2004"), QStringLiteral("Отправитель: Склад"),
                           QStringLiteral("Получатель: Киоск")}
            << QStringList{QStringLiteral("11.03.2004 0:00:01")};
        // The header line is read back without its trailing blank, but the selection still
        // compares the name with it and finds nothing.
        QTest::newRow("a sender with a trailing blank matches nothing")
            << day << day << QStringLiteral("Склад ") << QString()
            << QStringList{QStringLiteral("Список накладных с 10.03.2004 по 10.03.2004"), QStringLiteral("Отправитель: Склад")}
            << QStringList{};
    }
    void invoicesOfThePeriod()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QStringList, header);
        QFETCH(QStringList, dates);
        startOnTheJournal();
        // Model and current row are noted before the report so that the checks at the end can tell
        // whether the journal got both back.
        QAbstractItemModel *journalModel = journalGrid()->model();
        const int currentInvoice = window->invoiceLists().journal.currentRow();
        choosePeriod(start, end, sender, recipient);
        const QString report = reportOf(reports()->invoiceListButton());
        QCOMPARE(pdfLines(report).mid(0, header.size()), header);
        const QStringList grid = gridLines(report, QStringLiteral("Номер"));
        QCOMPARE(grid.value(0), QStringLiteral("Номер Отправитель Получатель На сумму Дата"));
        // The first grid line holds the titles, so the rest must match the expected invoices one
        // for one. This comes before the loop, whose at(row + 1) relies on it.
        QCOMPARE(grid.size() - 1, dates.size());
        for (int row = 0; row < dates.size(); ++row)
            QVERIFY2(grid.at(row + 1).endsWith(dates.at(row)), qPrintable(grid.at(row + 1)));
        // Only the recipient: it is the third parameter.
        if (sender.isEmpty() && !recipient.isEmpty()) {
            QVERIFY(window->reportLists().period.statement().contains(QStringLiteral("Recipien=:D3")));
            QCOMPARE(window->reportLists().period.parameter(QStringLiteral("D3")).toString(), recipient);
        }
        // The journal shows its own invoices again, on the invoice it stood on.
        QCOMPARE(journalGrid()->model(), journalModel);
        // The row was noted from the record set and is compared with the grid's, so the two must
        // agree again after the report.
        QCOMPARE(journalGrid()->currentRow(), currentInvoice);
        QCOMPARE(reports()->journalPrinter()->grid(), journalGrid());
    }

    void theScratchListShowsTheFieldsInTheirOwnForms()
    {
        startOnTheJournal();
        choosePeriod(QStringLiteral("10.03.2004"), QStringLiteral("10.03.2004"));
        press(reports()->invoiceListButton());
        const QStringList grid = gridLines(printers.lastReport(), QStringLiteral("Номер"));
        // The amount as a plain number, not as money.
        QCOMPARE(grid.value(1), QStringLiteral("%1 Склад Магазин 12,5 10.03.2004 23:59:00").arg(lateInvoice));
    }

    void aPeriodThatIsNoPeriod_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // Both period reports read the same two date fields, so each wrong input is tried on both
        // buttons.
        for (const int button : {11, 12}) {
            QTest::addRow("empty start, %d", button) << button << QString() << QStringLiteral("10.03.2004");
            QTest::addRow("empty end, %d", button) << button << QStringLiteral("10.03.2004") << QString();
            QTest::addRow("no date, %d", button) << button << QStringLiteral("31.02.2004") << QStringLiteral("10.03.2004");
        }
    }
    void aPeriodThatIsNoPeriod()
    {
        QFETCH(int, button);
        QFETCH(QString, start);
        QFETCH(QString, end);
        startOnTheJournal();
        QAbstractItemModel *journalModel = journalGrid()->model();
        QAbstractItemModel *linesModel = linesGrid()->model();
        choosePeriod(start, end);
        // Pressed directly, not through reportOf(), which treats a box as a failure; here the box
        // is what is expected.
        press(buttonOf(button));
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("Укажите правильно даты!")});
        // The error is the single box shown; no second message may follow it.
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(printers.reports.isEmpty());
        QCOMPARE(journalGrid()->model(), journalModel);
        QCOMPARE(linesGrid()->model(), linesModel);
        // The goods report prints without this column, so a refused period must not leave it
        // hidden on screen.
        QVERIFY(linesGrid()->isColumnVisible(QStringLiteral("Summa")));
    }

    void aFailedPreviewGivesThePeriodsMessage()
    {
        fillInvoices();
        startWindow();
        // A preview that cannot lay out its pages.
        struct FailingPrinters : PdfPrinters {
            // Fails at the last step, after the period has been selected, so the grids have to be
            // put back on the way out of an exception.
            void showPreview(std::shared_ptr<const PrintedGrid>) override { throw Failure(QStringLiteral("нет бумаги")); }
        } failing;
        reports()->setPrinters(failing);
        window->pageControl()->setCurrentIndex(1);
        QAbstractItemModel *linesModel = linesGrid()->model();
        choosePeriod(QStringLiteral("10.03.2004"), QStringLiteral("10.03.2004"));
        // The goods report has the most to undo: it also changes the columns of the lines grid.
        press(reports()->goodsButton());
        // The text of the Failure itself is not shown; a period report gives this one message even
        // when the dates are right.
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("Укажите правильно даты!")});
        QCOMPARE(linesGrid()->model(), linesModel);
        QCOMPARE(reports()->journalPrinter()->grid(), journalGrid());
        QVERIFY(linesGrid()->isColumnVisible(QStringLiteral("Summa")));
    }

    void goodsOfThePeriod_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("goods");
        QTest::newRow("every party")
            << QStringLiteral("10.03.2004") << QString()
            << QStringList{QStringLiteral("Список принятого или отпущенного товара с 10.03.2004 по 10.03.2004")}
            << QStringList{QStringLiteral("в23:59 Чай 5 2,50 ₽"), QStringLiteral("вполночь Чай 3 100,00 ₽")};
        // The start on 09.03 adds the invoice of 23:59:59 that day. A recipient is given, so the
        // title is the short one.
        QTest::newRow("one recipient") << QStringLiteral("09.03.2004") << QStringLiteral("Магазин")
                                       << QStringList{QStringLiteral("Список товара с 09.03.2004 по 10.03.2004"),
                                                      QStringLiteral("Получатель: Магазин")}
                                       << QStringList{QStringLiteral("накануне Чай 1 10,00 ₽"),
                                                      QStringLiteral("в23:59 Чай 5 2,50 ₽"),
                                                      QStringLiteral("вполночь Чай 3 100,00 ₽")};
        // The start is a year after the fixed end of 10.03.2004, so the period is reversed. The
        // report still comes out, with its header and titles but no rows.
        QTest::newRow("a period without invoices")
            << QStringLiteral("11.03.2005") << QString()
            << QStringList{QStringLiteral("Список принятого или отпущенного товара с 11.03.2005 по 10.03.2004")} << QStringList{};
    }
    void goodsOfThePeriod()
    {
        QFETCH(QString, start);
        QFETCH(QString, recipient);
        QFETCH(QStringList, header);
        QFETCH(QStringList, goods);
        startOnTheJournal();
        QAbstractItemModel *linesModel = linesGrid()->model();
        // The end is the same for each row, and the sender stays empty.
        choosePeriod(start, QStringLiteral("10.03.2004"), {}, recipient);
        const QString report = reportOf(reports()->goodsButton());
        QCOMPARE(pdfLines(report).mid(0, header.size()), header);
        const QStringList grid = gridLines(report, QStringLiteral("Категория"));
        // The lines' columns without "Всего".
        QCOMPARE(grid.value(0), QStringLiteral("Категория Наименование Раздел Артикул Фирма Страна Кол-во Цена за ед."));
        // Compared as whole lines in order, so an extra column, a missing row or another sequence
        // fails.
        QCOMPARE(grid.mid(1), goods);
        // Afterwards the lines grid shows its own lines again, "Всего" among its columns.
        QVERIFY(linesGrid()->isColumnVisible(QStringLiteral("Summa")));
        // The same model object as before the report, not just one with equal contents.
        QCOMPARE(linesGrid()->model(), linesModel);
        QCOMPARE(reports()->journalPrinter()->grid(), journalGrid());
    }
};

// Creates a full application object, which the widgets need.
QTEST_MAIN(PrintedReportsTest)
#include "tst_printedreports.moc"
