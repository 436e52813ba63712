#include "calc/UnoSpreadsheet.h"

#include "calc/UnoOffice.h"
#include "calc/UnoText.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/StartModule.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XLayoutManager.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QFileInfo>

#include <functional>
#include <iterator>

using namespace css;
using rtl::OUString;
using UnoText::toUno;
using UnoText::tr;

namespace {

// Cells gathered before they are sent: enough rows that the calls cost little beside the cells,
// few enough that a failure loses little and the progress moves.
constexpr int cellsPerBlock = 20'000;

// The menus and bars a workbook shows; a workbook loaded hidden gets them when it is shown.
const char *const shownBars[] = {"private:resource/menubar/menubar", "private:resource/toolbar/standardbar",
                                 "private:resource/toolbar/formatobjectbar", "private:resource/statusbar/statusbar"};

beans::PropertyValue property(const char *name, const uno::Any &value)
{
    beans::PropertyValue result;
    result.Name = OUString::createFromAscii(name);
    result.Value = value;
    return result;
}

// Runs a call to the office; a failure of it reaches the user as the message given, with the
// office's own words below, or as the lost connection when the office has gone.
void call(const QString &what, const std::function<void()> &work)
{
    try {
        work();
    } catch (const lang::DisposedException &error) {
        throw UnoText::failure(what + QLatin1Char('\n') + tr("Связь с LibreOffice Calc прервана."), error);
    } catch (const uno::Exception &error) {
        throw UnoText::failure(what, error);
    }
}

} // namespace

UnoSpreadsheet::UnoSpreadsheet(UnoOffice &office) : m_office(office) {}

void UnoSpreadsheet::addWorkbook(const QString &templatePath)
{
    const QString what = tr("Не удалось создать книгу по шаблону «%1».").arg(templatePath);
    // The office says little of a file it cannot find.
    if (!QFileInfo(templatePath).isFile())
        throw Failure(what + QLatin1Char('\n') + tr("Файл шаблона не найден."));
    call(what, [&] {
        const beans::PropertyValue arguments[] = {
            property("Hidden", uno::Any(!m_visible)),
            // A new untitled workbook made from the template, which stays as it is.
            property("AsTemplate", uno::Any(true)),
            property("MacroExecutionMode",
                     uno::Any(m_eventsEnabled ? document::MacroExecMode::USE_CONFIG : document::MacroExecMode::NEVER_EXECUTE)),
        };
        const auto component =
            m_office.desktop()->loadComponentFromURL(UnoText::fileUrl(templatePath), OUString("_blank"), 0,
                                                     uno::Sequence<beans::PropertyValue>(arguments, std::size(arguments)));
        m_workbook.set(component, uno::UNO_QUERY_THROW);
        m_office.noteWorkbook(m_workbook);
    });
}

void UnoSpreadsheet::selectFirstWorksheet()
{
    if (!m_workbook.is())
        throw Failure(tr("В LibreOffice Calc нет книги для выгрузки."));
    call(tr("Не удалось открыть первый лист книги."), [&] {
        const uno::Reference<sheet::XSpreadsheetDocument> document(m_workbook, uno::UNO_QUERY_THROW);
        const uno::Reference<container::XIndexAccess> sheets(document->getSheets(), uno::UNO_QUERY_THROW);
        m_sheet.set(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
        // Codes of number formats are read in the locale given: the standard one of Russian money.
        const uno::Reference<util::XNumberFormatsSupplier> formats(m_workbook, uno::UNO_QUERY_THROW);
        const uno::Reference<util::XNumberFormatTypes> types(formats->getNumberFormats(), uno::UNO_QUERY_THROW);
        m_currencyFormat =
            types->getStandardFormat(util::NumberFormat::CURRENCY, lang::Locale(OUString("ru"), OUString("RU"), OUString()));
    });
}

void UnoSpreadsheet::setCell(int row, int column, const CellValue &value)
{
    if (!m_sheet.is())
        throw Failure(tr("В LibreOffice Calc не выбран лист для выгрузки."));
    if (row < 1 || column < 1)
        throw Failure(tr("Ячейки строки %1, столбца %2 нет на листе.").arg(row).arg(column));
    // A block is sent when it is full and the next row begins, so rows go whole.
    if (m_buffer.size() >= cellsPerBlock && row != m_buffer.lastRow())
        flush();
    m_buffer.add(row, column, value);
}

void UnoSpreadsheet::flush()
{
    for (const CellBlock &block : m_buffer.takeBlocks())
        send(block);
}

void UnoSpreadsheet::send(const CellBlock &block)
{
    call(tr("Не удалось записать ячейки в LibreOffice Calc."), [&] {
        const CellRange &range = block.range;
        uno::Sequence<uno::Sequence<uno::Any>> data(block.rowCount());
        auto *rows = data.getArray();
        for (int row = 0; row < block.rowCount(); ++row) {
            uno::Sequence<uno::Any> cells(block.columnCount());
            auto *values = cells.getArray();
            for (int column = 0; column < block.columnCount(); ++column) {
                const CellValue &value = block.at(range.top + row, range.left + column);
                // A text is set as text: the office reads nothing of it as a number, date or formula.
                values[column] =
                    value.kind == CellValue::Kind::Money ? uno::Any(value.moneyAmount()) : uno::Any(toUno(value.text));
            }
            rows[row] = cells;
        }
        const auto target = m_sheet->getCellRangeByPosition(range.left - 1, range.top - 1, range.right - 1, range.bottom - 1);
        uno::Reference<sheet::XCellRangeData>(target, uno::UNO_QUERY_THROW)->setDataArray(data);
        for (const CellRange &money : block.moneyRanges()) {
            const uno::Reference<beans::XPropertySet> cells(
                m_sheet->getCellRangeByPosition(money.left - 1, money.top - 1, money.right - 1, money.bottom - 1),
                uno::UNO_QUERY_THROW);
            cells->setPropertyValue(OUString("NumberFormat"), uno::Any(m_currencyFormat));
        }
    });
}

void UnoSpreadsheet::setDisplayAlerts(bool)
{
    // The office has no such switch for a connected program: it asks the user only about what the
    // user does, such as closing the unsaved workbook. The cells gathered go before anything shows.
    flush();
}

void UnoSpreadsheet::setVisible(bool on)
{
    flush();
    m_visible = on;
    if (!on) {
        if (m_workbook.is())
            call(tr("Не удалось скрыть LibreOffice Calc."),
                 [&] { m_workbook->getCurrentController()->getFrame()->getContainerWindow()->setVisible(false); });
        return;
    }
    if (m_workbook.is())
        call(tr("Не удалось показать книгу LibreOffice Calc."), [&] { showWorkbook(); });
    else
        call(tr("Не удалось показать LibreOffice Calc."), [&] { showStartWindow(); });
}

void UnoSpreadsheet::showWorkbook()
{
    const auto frame = m_workbook->getCurrentController()->getFrame();
    uno::Reference<frame::XLayoutManager> layout;
    uno::Reference<beans::XPropertySet>(frame, uno::UNO_QUERY_THROW)->getPropertyValue(OUString("LayoutManager")) >>= layout;
    if (layout.is()) {
        layout->setVisible(true);
        for (const char *bar : shownBars) {
            layout->createElement(OUString::createFromAscii(bar));
            layout->showElement(OUString::createFromAscii(bar));
        }
    }
    const auto window = frame->getContainerWindow();
    window->setVisible(true);
    if (const uno::Reference<awt::XTopWindow> top(window, uno::UNO_QUERY); top.is())
        top->toFront();
    frame->activate();
}

void UnoSpreadsheet::showStartWindow()
{
    // Without a workbook the office shows its start window, as it does after its last document
    // is closed.
    const auto frame = m_office.desktop()->findFrame(OUString("_blank"), 0);
    const auto window = frame->getContainerWindow();
    const auto start = frame::StartModule::createWithParentWindow(m_office.context(), window);
    frame->setComponent(uno::Reference<awt::XWindow>(start, uno::UNO_QUERY_THROW), start);
    start->attachFrame(frame);
    window->setVisible(true);
}
