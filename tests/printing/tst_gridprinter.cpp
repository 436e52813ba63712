// The grid printer over a real data grid and record set, its pages read back from PDF files by
// pdftotext; and the real preview window on the offscreen platform.
#include "OpenedRecordSets.h"
#include "PdfPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "TableLock.h"
#include "gui/printing/GridPrinter.h"
#include "gui/printing/ReportPreview.h"
#include "gui/printing/SystemPrinters.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/RecordSetModel.h"
#include "storage/Failure.h"
#include "storage/TextForms.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The stock list's look: a static footer text under the first column, the total under the last.
QList<GridColumnSpec> stockColumns()
{
    using Footer = GridColumnSpec::Footer;
    // The order of the specs is the order of the printed columns, so the title line the tests
    // expect follows it. The last three columns name no width and keep the default of the spec.
    return {
        {.field = "Name",
         .title = QStringLiteral("Категория"),
         .width = 94,
         .footer = Footer::StaticText,
         .footerText = QStringLiteral("Итого:"),
         .footerAlignment = Qt::AlignRight | Qt::AlignVCenter},
        {.field = "Grup", .title = QStringLiteral("Наименование"), .width = 181},
        {.field = "Firma", .title = QStringLiteral("Фирма"), .width = 114},
        {.field = "Kol", .title = QStringLiteral("Кол-во")},
        {.field = "Price", .title = QStringLiteral("Цена за ед.")},
        {.field = "Summa", .title = QStringLiteral("Всего"), .footer = Footer::Sum},
    };
}

// A stock list on screen: the grid over the record set of the stock table, with its footer.
class StockGrid {
public:
    // The record set opens first, the model is laid over it, and the grid gets its columns before
    // its model. The model's forms decide how numbers read on paper: a price of 12.5 prints as
    // "12,50", a quantity of 2 as "2".
    explicit StockGrid(const std::function<void(TestProgramFolder &)> &fill) : opened(fill), model(opened.sets.stock.list)
    {
        model.setForm(QStringLiteral("Kol"), RecordSetModel::Form::Number);
        model.setForm(QStringLiteral("Price"), RecordSetModel::Form::Money);
        model.setForm(QStringLiteral("Summa"), RecordSetModel::Form::Money);
        grid.setAccessibleName(QStringLiteral("Склад"));
        grid.setColumns(stockColumns());
        grid.setModel(&model);
        grid.setFooterRowCount(1);
        // The footer's amount is worked out here, once: for the two goods 2 × 12.5 + 1 × 300 =
        // 325, shown as "325,00". A test that later filters or closes the record set does not set
        // it again.
        grid.setFooterValue(QStringLiteral("Summa"), TextForms::money(opened.sets.stock.list.sum(QStringLiteral("Summa"))));
        grid.resize(800, 300);
        grid.show();
    }

    RecordSet &stock() { return opened.sets.stock.list; }

    // The order of these members matters. The model is built over the record set inside the first
    // one, and on destruction the grid goes before the model, and the model before the record set.
    OpenedRecordSets opened;
    RecordSetModel model;
    DataGrid grid;
};

// Declared ahead because the constructor below passes it on before its definition.
void twoGoods(TestProgramFolder &folder);

// The stock list printed through the real preview window of a window of its own.
struct PreviewedStock {
    // The printers take the message boxes and the window, so both are declared before them; the
    // grid printer needs the grid of the stock, which comes first of all.
    PreviewedStock() : stock(twoGoods), printers(boxes, &window), printer(QStringLiteral("PrintDBGridEh1"), &stock.grid) {}

    // The tests unpack these members by position with a structured binding. A member added or
    // moved here must be added or moved in each of those bindings too.
    StockGrid stock;
    QWidget window;
    ScriptedMessageBoxes boxes;
    SystemPrinters printers;
    GridPrinter printer;
};

// The two rows differ in each value the tests look for, so a text found in a report tells which
// row it came from. The firms are given to show whether the column "Firma" was printed.
void twoGoods(TestProgramFolder &folder)
{
    folder.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 12.5, {}, {}, {}, QStringLiteral("Скороход"));
    folder.addStock(QStringLiteral("Одежда"), QStringLiteral("Шапка"), 1, 300, {}, {}, {}, QStringLiteral("Большевичка"));
}

// Lays the report out afresh on each call and returns its text. The text is read before the
// temporary folder goes, which removes the PDF with it at the end of the function.
QString printed(const PrintedGrid &grid)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("grid.pdf"));
    PdfFile::save(grid, PdfFile::defaultLayout(), 96, path);
    return pdfText(path);
}

// Runs the same preview call as the program, but with printers that keep the report as text
// instead of opening a window. A failure of the layout passes through to the caller.
QString previewed(GridPrinter &printer)
{
    PdfPrinters printers;
    printer.preview(printers);
    return printers.lastReport();
}

} // namespace

// Each private slot is a test that Qt Test runs by itself, and each builds its own stock grid, so
// no test sees the filters, widths or locks of another. The first group reads reports back as text
// or as a picture; the last group drives the real window through PreviewedStock.
class GridPrinterTest : public QObject {
    Q_OBJECT
private slots:
    void printsTheGridAsShownUnderItsHeader()
    {
        StockGrid stock(twoGoods);
        // Hidden before the preview, since the report takes the columns as they are shown at that
        // moment.
        stock.grid.setColumnVisible(QStringLiteral("Firma"), false);
        GridPrinter printer(QStringLiteral("PrintDBGridEh1"), &stock.grid);
        // The line break inside the text must give two header lines, which puts the titles on the
        // third line of the page.
        printer.setPageHeaderCenterText(QStringLiteral("Список товара\r\nна складе"));
        printer.setAfterGridText(QStringLiteral("Конец"));
        // Inserted at position 0, so this line must come before the text that was set earlier.
        printer.insertAfterGridLine(0, QStringLiteral("Начало"));

        const QStringList lines = pdfLines(previewed(printer));
        // The header's lines, the titles of the shown columns, the rows, the footer, the lines after.
        QCOMPARE(lines.value(0), QStringLiteral("Список товара"));
        QCOMPARE(lines.value(1), QStringLiteral("на складе"));
        QCOMPARE(lines.value(2), QStringLiteral("Категория Наименование Кол-во Цена за ед. Всего"));
        // Compared by its beginning: the row goes on with its total, 2 × 12.50, which is not
        // checked here.
        QVERIFY2(lines.value(3).startsWith(QStringLiteral("Обувь Сапоги 2 12,50")), qPrintable(lines.value(3)));
        QVERIFY2(lines.value(4).startsWith(QStringLiteral("Одежда Шапка 1 300,00")), qPrintable(lines.value(4)));
        // The footer has texts under the first and last columns alone, so in the extracted text
        // the two stand side by side.
        QVERIFY2(lines.value(5).startsWith(QStringLiteral("Итого: 325,00")), qPrintable(lines.value(5)));
        // The whole rest of the report is compared, so a stray line after the grid fails the test
        // as well.
        QCOMPARE(lines.mid(6), (QStringList{QStringLiteral("Начало"), QStringLiteral("Конец")}));
        // A hidden column is not printed.
        QVERIFY(!lines.join(' ').contains(QStringLiteral("Скороход")));
    }

    void printsWhatTheFilterLeaves()
    {
        StockGrid stock(twoGoods);
        // The filter is set first and the refresh follows, before the printer reads the record
        // set.
        stock.stock().setFilter({{QStringLiteral("Name"), Condition::Op::Equal, QStringLiteral("Одежда")}});
        stock.stock().refresh();
        GridPrinter printer(QStringLiteral("PrintDBGridEh1"), &stock.grid);
        const QString text = previewed(printer);
        QVERIFY(text.contains(QStringLiteral("Шапка")));
        QVERIFY(!text.contains(QStringLiteral("Сапоги")));
    }

    void everyRowOnceOverSeveralPages()
    {
        // The numbers are padded to three digits, so row 7 is "Товар №007". They identify a row
        // wherever it lands in the report.
        StockGrid stock([](TestProgramFolder &folder) {
            for (int row = 1; row <= 250; ++row)
                folder.addStock(QStringLiteral("Товары"), QStringLiteral("Товар №%1").arg(row, 3, 10, QLatin1Char('0')), row, 1);
        });
        GridPrinter printer(QStringLiteral("PrintDBGridEh1"), &stock.grid);
        printer.setPageHeaderCenterText(QStringLiteral("Список товара на 26.01.2004"));
        const QStringList pages = pdfPages(previewed(printer));
        // A lower bound and not an exact count, because the number of rows on a page depends on
        // the fonts of the machine.
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        QStringList goods;
        static const QRegularExpression name(QStringLiteral("Товар №(\\d+)"));
        for (const QString &page : pages) {
            // Every page under the header and the titles.
            const QStringList lines = pdfLines(page);
            QCOMPARE(lines.value(0), QStringLiteral("Список товара на 26.01.2004"));
            QVERIFY(lines.value(1).startsWith(QStringLiteral("Категория Наименование")));
            // The numbers are gathered page by page in the order they are printed. One comparison
            // with 001 to 250 then finds a row lost at a page break, a row printed on both sides
            // of it, and rows out of order.
            for (auto match = name.globalMatch(page); match.hasNext();)
                goods << match.next().captured(1);
        }
        QStringList expected;
        for (int row = 1; row <= 250; ++row)
            expected << QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0'));
        QCOMPARE(goods, expected);
        // The footer closes the report, below the last row of the last page.
        QVERIFY(pdfLines(pages.last()).last().startsWith(QStringLiteral("Итого:")));
    }

    void longTextsWrapAndWideGridsFitThePage()
    {
        const QString longName = QStringLiteral("Сапоги зимние на натуральном меху с застёжкой молнией и прошитой подошвой для "
                                                "морозов до сорока градусов");
        StockGrid stock([&longName](TestProgramFolder &folder) {
            folder.addStock(QStringLiteral("Обувь"), longName, 1, 1, {}, {}, {}, QStringLiteral("ПоследняяКолонка"));
        });
        // Far wider on screen than a page: the widths shrink to the page, in proportion.
        for (const GridColumnSpec &column : stockColumns())
            stock.grid.setColumnWidth(column.field, 400);
        // With six columns of 400 the grid is 2400 wide by now, and the printer has to bring that
        // down to the width of the page.
        GridPrinter printer(QStringLiteral("PrintDBGridEh1"), &stock.grid);
        const QString text = previewed(printer);
        // A single page means that neither the wide columns nor the taller wrapped row started
        // another one.
        QCOMPARE(pdfPages(text).size(), 1);
        // The whole name, wrapped over several lines, and the rightmost cells are on the page.
        QVERIFY2(pdfLines(text).size() > 5, qPrintable(text));
        // Everything but Russian letters and spaces is dropped, line breaks included. A word split
        // between two lines closes up again where its halves follow each other in the text.
        QString words = text;
        words.remove(QRegularExpression(QStringLiteral("[^а-яА-ЯёЁ ]")));
        // Each word is looked for by itself, since the wrapped name is not found as one string.
        // The loop takes a copy of the word because the cleaning changes it.
        for (QString word : longName.split(QLatin1Char(' ')))
            QVERIFY2(words.contains(word.remove(QRegularExpression(QStringLiteral("[^а-яА-ЯёЁ]")))), qPrintable(word));
        QVERIFY(text.contains(QStringLiteral("Итого:")));
        QVERIFY(text.contains(QStringLiteral("1,00")));
    }

    void amountsWiderThanThePageAreBrokenNotLost()
    {
        // Two amounts of 61 digits each, together wider than a page: they break, every digit printed.
        StockGrid stock(
            [](TestProgramFolder &folder) { folder.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 1e60); });
        GridPrinter printer(QStringLiteral("PrintDBGridEh1"), &stock.grid);
        const QString text = previewed(printer);
        QCOMPARE(pdfPages(text).size(), 1);
        QVERIFY2(text.contains(QStringLiteral("Сапоги")) && text.contains(QStringLiteral("Итого")), qPrintable(text));
        const QString amount = TextForms::money(1e60);
        // Digits are counted, as a broken amount cannot be searched for as one text. The amount
        // stands in three places: the price, the row's total of 1 × 1e60 and the footer. The bound
        // is "at least" because the quantity adds a digit of its own.
        const qsizetype digits = std::count_if(amount.cbegin(), amount.cend(), [](QChar c) { return c.isDigit(); });
        QVERIFY2(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }) >= 3 * digits, qPrintable(text));
    }

    void printsInTheGridsColours()
    {
        StockGrid stock(twoGoods);
        // Four colours that all differ, so the count of a colour's pixels speaks for one part of
        // the grid.
        const QColor cells(255, 255, 225), titles(240, 251, 255), footer(212, 208, 200), secondRow(196, 196, 255);
        stock.grid.setCellsColor(cells);
        stock.grid.setTitleColor(titles);
        stock.grid.setFooterColor(footer);
        // The hook counts rows from zero, so 1 is the second row. The empty answer leaves the
        // first row in the cells' colour, which is looked for below too.
        stock.grid.setCellBackgroundHook([&secondRow](int row, const QString &) -> std::optional<QColor> {
            if (row == 1)
                return secondRow;
            return std::nullopt;
        });
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("colours.pdf"));
        PdfFile::save(*PrintedGrid::take(stock.grid, {QStringLiteral("Склад")}, {}), PdfFile::defaultLayout(), 96, pdf);
        // The page as a picture, by poppler's own renderer.
        QProcess render;
        // With -singlefile pdftoppm writes the first page without a page number in the name, which
        // is why the picture is found as "page.png". The low resolution keeps the counting short.
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), pdf, folder.filePath(QStringLiteral("page"))});
        // A renderer that did not start also ends the wait with false, so the test fails here and
        // not on a missing picture.
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QImage page(folder.filePath(QStringLiteral("page.png")));
        QVERIFY(!page.isNull());
        // Counts the pixels of each colour. The alpha byte is forced to opaque because
        // QColor::rgb() gives opaque values, and the keys must match them.
        QMap<QRgb, int> shown;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                ++shown[page.pixel(x, y) | 0xff000000u];
        // More than 100 pixels stand for a filled area; a few blended pixels along the edge of a
        // letter do not reach that.
        for (const QColor &colour : {cells, titles, footer, secondRow})
            QVERIFY2(shown.value(colour.rgb()) > 100, qPrintable(colour.name()));
    }

    void aLaterLayoutPrintsTheSameReport()
    {
        StockGrid stock(twoGoods);
        GridPrinter printer(QStringLiteral("PrintDBGridEh1"), &stock.grid);
        printer.setPageHeaderCenterText(QStringLiteral("Склад"));
        // The report is taken here, before any change, with the header text of this moment.
        const std::shared_ptr<PrintedGrid> report = PrintedGrid::take(stock.grid, printer.pageHeaderCenterText(), {});
        // The first layout is the measure for the second one, so it has to run before the grid
        // changes.
        const QString first = printed(*report);
        // The grid and its record set move on; the report keeps its own selection and columns.
        stock.stock().setFilter({{QStringLiteral("Name"), Condition::Op::Equal, QStringLiteral("Обувь")}});
        stock.stock().refresh();
        stock.grid.setColumnVisible(QStringLiteral("Grup"), false);
        printer.setPageHeaderCenterText(QStringLiteral("Другой"));
        // Laid out again after the filter, the columns and the header have all changed. A report
        // that followed any of them would lose "Шапка", lose a column or show the other header.
        QCOMPARE(printed(*report), first);
        QVERIFY(first.contains(QStringLiteral("Шапка")));
    }

    void aClosedRecordSetPrintsTheTitlesAlone()
    {
        StockGrid stock(twoGoods);
        // Closed after the grid was filled, so rows left over from before would show up in the
        // report.
        stock.stock().close();
        GridPrinter printer(QStringLiteral("PrintDBGridEh1"), &stock.grid);
        // No header text was set, so the titles are the first line of the page.
        const QStringList lines = pdfLines(previewed(printer));
        QVERIFY2(lines.value(0).startsWith(QStringLiteral("Категория Наименование")), qPrintable(lines.join('\n')));
        QVERIFY(!lines.join(' ').contains(QStringLiteral("Сапоги")));
    }

    void aFailedReadEndsTheLayout()
    {
        StockGrid stock(twoGoods);
        GridPrinter printer(QStringLiteral("PrintDBGridEh1"), &stock.grid);
        // A read waits for a locked table up to this timeout; 50 milliseconds let it fail soon.
        stock.opened.database.setBusyTimeout(std::chrono::milliseconds(50));
        // Held until the end of the test. It is declared after the stock, so the lock is released
        // before the record sets close.
        TableLock lock(stock.opened.folder.dataFile(QStringLiteral("ZarvoBase.DB")), TableLock::Kind::Exclusive);
        PdfPrinters printers;
        QVERIFY_THROWS_EXCEPTION(Failure, printer.preview(printers));
        // The failure must leave no half-made report with the printers.
        QVERIFY(printers.reports.isEmpty());
    }

    // ---- the preview window ----

    void thePreviewDoesNotBlockAndServesEveryReport()
    {
        PreviewedStock previewed;
        // Bound by reference: these names are the members of the one object and not copies.
        auto &[stock, window, boxes, printers, printer] = previewed;
        window.show();
        printer.preview(printers);
        ReportPreview *preview = printers.previewWindow();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        // Two checks for the same promise: the window itself is not modal, and no other modal
        // window was opened on the way.
        QVERIFY(!preview->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(preview->pageCount(), 1);

        // A second report replaces the first in the same window.
        stock.stock().close();
        printer.preview(printers);
        // The same pointer proves that the window was reused. The closed record set gives a report
        // of no rows, which tells it apart from the first report.
        QCOMPARE(printers.previewWindow(), preview);
        QCOMPARE(preview->report()->expectedRows(), 0);
        QVERIFY(boxes.shown.isEmpty());
    }

    void thePreviewSavesItsReportAsPdf()
    {
        PreviewedStock previewed;
        auto &[stock, window, boxes, printers, printer] = previewed;
        printer.setPageHeaderCenterText(QStringLiteral("Список товара на 26.01.2004"));
        printer.preview(printers);
        ReportPreview *preview = printers.previewWindow();

        // The button asks for a file name and writes the pages there, ".pdf" added.
        QTemporaryDir folder;
        const QString chosen = folder.filePath(QStringLiteral("склад"));
        // Queued before the button is pressed, because the dialog runs its own event loop and the
        // trigger returns after it closes. The timer fires inside that loop, finds the dialog as
        // the active modal window, and accepts the name.
        QTimer::singleShot(0, [&chosen] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->selectFile(chosen);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        preview->savePdfAction()->trigger();
        // The chosen name had no ending, so the file is looked for as "склад.pdf".
        const QString text = pdfText(chosen + QStringLiteral(".pdf"));
        QVERIFY2(pdfLines(text).value(0) == QStringLiteral("Список товара на 26.01.2004"), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Шапка")));
        QVERIFY(boxes.shown.isEmpty());

        // A file that cannot be written is told.
        QVERIFY(!preview->saveAsPdf(folder.filePath(QStringLiteral("нет такой папки/отчёт.pdf"))));
        // Exactly one box, and it names the file. The folder in the path does not exist, so the
        // file could not be created.
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY(boxes.errors().first().contains(QStringLiteral("отчёт.pdf")));
    }

    void aFailedLayoutShowsNoReport()
    {
        PreviewedStock previewed;
        auto &[stock, window, boxes, printers, printer] = previewed;
        // The first preview succeeds, so there is a visible window with a report for the failed
        // one to clear away.
        printer.preview(printers);
        stock.opened.database.setBusyTimeout(std::chrono::milliseconds(50));
        TableLock lock(stock.opened.folder.dataFile(QStringLiteral("ZarvoBase.DB")), TableLock::Kind::Exclusive);
        QVERIFY_THROWS_EXCEPTION(Failure, printer.preview(printers));
        // The old report must not stay on view as if it were the new one: the window is hidden and
        // holds no report.
        QVERIFY(!printers.previewWindow()->isVisible());
        QCOMPARE(printers.previewWindow()->report(), nullptr);
        // The one who opened the report tells the failure; the window shows no box of its own.
        QCoreApplication::processEvents();
        // Checked after the waiting events have run, so a box that was only queued would have been
        // counted.
        QVERIFY(boxes.shown.isEmpty());
    }
};

// The main function sets up the application object the widgets need. The moc output is included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(GridPrinterTest)
#include "tst_gridprinter.moc"
