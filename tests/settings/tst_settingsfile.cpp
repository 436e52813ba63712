/*
 * Checks three layers of the stored settings: the ini file as bytes and on disk, the written form
 * of single values, and the nested block of lines that holds panel and column widths. The ini
 * tests change or save an IniFile and then parse or load it again, so that writing and reading are
 * checked against each other. The layout tests share blockLines(), which one of them reads back
 * unchanged and the other damages one line at a time.
 */
#include "ReadOnlyFile.h"
#include "settings/IniFile.h"
#include "settings/LayoutBlock.h"
#include "settings/StoredValues.h"
#include "storage/Failure.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString section = QStringLiteral("TForm1");

// Builds a block from dotted paths, in which each part becomes a nested object. TabSheet1 appears
// in three of them and must still give one object. TabSheet10 begins with the same letters and has
// to stay separate, which a comparison by prefix would get wrong.
QStringList blockLines()
{
    LayoutBlock block;
    block.setPanelWidth(QStringLiteral("PageControl1.TabSheet1.SecretPanel1"), 411);
    block.setColumnWidth(QStringLiteral("PageControl1.TabSheet1.SecretPanel1.DBGridEh7"), QStringLiteral("Name"), 94);
    block.setColumnWidth(QStringLiteral("PageControl1.TabSheet1.SecretPanel2.DBGridEh1"), QStringLiteral("Grup"), 181);
    block.setColumnWidth(QStringLiteral("PageControl1.TabSheet10.SecretPanel4.DBGridEh10"), QStringLiteral("Code"), 66);
    block.setColumnWidth(QStringLiteral("PageControl1.TabSheet2.DBGridEh8"), QStringLiteral("Kol"), 70);
    return block.toLines(QStringLiteral("TForm1"));
}
} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT
private slots:
    void changesKeepTheRestOfTheFile()
    {
        IniFile ini = IniFile::parse("; written by hand\r\n[Other]\r\nA=1\r\n\r\n[TForm1]\r\nformversion=3\r\nKeep=x\r\n"
                                     "\r\n[Last]\r\nB=2\r\n");
        // The key is found although its case differs. The line keeps its place but takes the new
        // spelling, so "formversion=3" becomes "FormVersion=0" instead of a second entry.
        ini.setValue(section, QStringLiteral("FormVersion"), QStringLiteral("0"));
        // A new key goes after the last entry of its section and before the blank line that
        // follows, so the spacing between sections survives.
        ini.setValue(section, QStringLiteral("New"), QStringLiteral("'  two blanks'"));
        ini.setValue(QStringLiteral("Fresh"), QStringLiteral("C"), QStringLiteral("Текст"));
        // Removing the only key leaves the heading [Last] in place. The lower-case b matches B.
        ini.remove(QStringLiteral("Last"), QStringLiteral("b"));
        // The file is written in windows-1251 and not in UTF-8, so the expected bytes are made
        // with the same encoding.
        QStringEncoder windows1251("windows-1251");
        const QByteArray expected =
            windows1251.encode(QStringLiteral("; written by hand\r\n[Other]\r\nA=1\r\n\r\n[TForm1]\r\nFormVersion=0\r\nKeep=x\r\n"
                                              "New='  two blanks'\r\n\r\n[Last]\r\n[Fresh]\r\nC=Текст\r\n"));
        QCOMPARE(ini.toBytes(), expected);
        const IniFile again = IniFile::parse(ini.toBytes());
        // The quotes protect the leading blanks in the file, and reading takes them off again.
        QCOMPARE(again.readString(section, QStringLiteral("New")), QStringLiteral("  two blanks"));
        QCOMPARE(again.readString(QStringLiteral("Fresh"), QStringLiteral("C")), QStringLiteral("Текст"));
        QVERIFY(!again.contains(QStringLiteral("Last"), QStringLiteral("B")));
    }

    void saveReplacesTheFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        IniFile ini;
        ini.setValue(section, QStringLiteral("Key"), QStringLiteral("Значение"));
        ini.save(path);
        QCOMPARE(IniFile::load(path).readString(section, QStringLiteral("Key")), QStringLiteral("Значение"));
        // Only the file itself is left in the folder: the temporary one was renamed over it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Config.ini")});
    }

    void saveToAReadOnlyFileFailsAndKeepsIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        IniFile ini;
        ini.setValue(section, QStringLiteral("Key"), QStringLiteral("old"));
        ini.save(path);
        // Set after the first save, which has to succeed so that there is an old value to keep.
        ReadOnlyFile readOnly(path);
        if (!readOnly.isReadOnly())
            QSKIP("this file system cannot make a file read-only");
        ini.setValue(section, QStringLiteral("Key"), QStringLiteral("new"));
        try {
            ini.save(path);
            // Reached only if save() did not throw.
            QFAIL("a read-only file was written");
        } catch (const Failure &failure) {
            // The message has to name the file, so that the user can tell which one could not be
            // written.
            QVERIFY2(failure.message().contains(path), qPrintable(failure.message()));
        }
        QCOMPARE(IniFile::load(path).readString(section, QStringLiteral("Key")), QStringLiteral("old"));
    }

    // Each row gives a text, its form in the file and what reading returns. Reading strips one
    // pair of enclosing quotes, so a text that has such a pair itself needs a second one around
    // it.
    void textsAreWrittenSoThatReadingGivesThemBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "D:\\Склад\\"
                               << "D:\\Склад\\"
                               << "D:\\Склад\\";
        // Blanks at the ends are dropped on writing, so this text does not come back exactly as it
        // was given.
        QTest::newRow("blanks around") << "  /home/склад/ZarvoBase.DB "
                                       << "/home/склад/ZarvoBase.DB"
                                       << "/home/склад/ZarvoBase.DB";
        QTest::newRow("in double quotes") << "\"a b\""
                                          << "\"\"a b\"\""
                                          << "\"a b\"";
        // Single quotes count as a pair too, so the text is wrapped in double ones, and only those
        // are removed on reading.
        QTest::newRow("in single quotes") << "'a'"
                                          << "\"'a'\""
                                          << "'a'";
        QTest::newRow("one quote only") << "\"a"
                                        << "\"a"
                                        << "\"a";
        // A single character is both the first and the last of the text, but it must not be taken
        // for a pair.
        QTest::newRow("a lone quote") << "\""
                                      << "\""
                                      << "\"";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void textsAreWrittenSoThatReadingGivesThemBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFETCH(QString, readBack);
        QCOMPARE(StoredValues::text(text), written);
        IniFile ini;
        ini.setValue(section, QStringLiteral("K"), StoredValues::text(text));
        // Goes through the bytes of a whole file, so the encoding and the splitting of the line
        // are covered along with the quotes.
        QCOMPARE(IniFile::parse(ini.toBytes()).readString(section, QStringLiteral("K")), readBack);
    }

    void valueForms()
    {
        QCOMPARE(StoredValues::number(5), QStringLiteral("5"));
        QCOMPARE(StoredValues::number(60), QStringLiteral("60"));
        QCOMPARE(StoredValues::number(2.5), QStringLiteral("2.5"));
        bool truth = false;
        QVERIFY(StoredValues::readTruth(QStringLiteral("tRUE"), &truth) && truth);
        QVERIFY(StoredValues::readTruth(QStringLiteral("FALSE"), &truth) && !truth);
        // Only the words count as truth values, in any case of letters, so a digit is refused.
        QVERIFY(!StoredValues::readTruth(QStringLiteral("1"), &truth));
        // A value outside the expected results, to show that a refused text leaves the caller's
        // variable as it was.
        int whole = 7;
        QVERIFY(!StoredValues::readWholeNumber(QStringLiteral("шестьдесят"), 1, 730, &whole));
        QVERIFY(!StoredValues::readWholeNumber(QStringLiteral("1,5"), 1, 730, &whole));
        QVERIFY(!StoredValues::readWholeNumber(QStringLiteral("nan"), 1, 730, &whole));
        QCOMPARE(whole, 7);
        // Fractions are rounded, so 89.6 gives 90. A number beyond the range is not refused but
        // brought to its limit, so 1e9 gives 730.
        QVERIFY(StoredValues::readWholeNumber(QStringLiteral("89.6"), 1, 730, &whole));
        QCOMPARE(whole, 90);
        QVERIFY(StoredValues::readWholeNumber(QStringLiteral("1e9"), 1, 730, &whole));
        QCOMPARE(whole, 730);
        // Places without a usable number keep their default: the third stays 3 and the fifth, for
        // which no text is left, stays 5. The 40 still lands in the fourth place.
        QCOMPARE(StoredValues::readNumbers(QStringLiteral("10, 20,,x 40"), {1, 2, 3, 4, 5}), (QList<int>{10, 20, 3, 40, 5}));
    }

    void layoutBlockRoundTrip()
    {
        const QStringList lines = blockLines();
        QCOMPARE(lines.first(), QStringLiteral("object TForm1"));
        QCOMPARE(lines.last(), QStringLiteral("end"));
        // Each level indents by two blanks. The panel lies three levels below the form, so its
        // width has eight, and the column of the grid inside it has ten.
        QVERIFY(lines.contains(QStringLiteral("        Width = 411")));
        QVERIFY(lines.contains(QStringLiteral("          Columns.Name.Width = 94")));
        QCOMPARE(lines.count(QStringLiteral("    object TabSheet1")), 1);
        // Each object needs its own end, whatever the depth.
        QCOMPARE(lines.filter(QStringLiteral("object ")).size(),
                 lines.filter(QRegularExpression(QStringLiteral("^ *end$"))).size());
        const std::optional<LayoutBlock> read = LayoutBlock::fromLines(lines);
        QVERIFY(read);
        QCOMPARE(read->panelWidth(QStringLiteral("PageControl1.TabSheet1.SecretPanel1")), std::optional<int>(411));
        QCOMPARE(read->columnWidths(QStringLiteral("PageControl1.TabSheet1.SecretPanel1.DBGridEh7")),
                 (LayoutBlock::ColumnWidths{{QStringLiteral("Name"), 94}}));
        QCOMPARE(read->columnWidths(QStringLiteral("PageControl1.TabSheet2.DBGridEh8")),
                 (LayoutBlock::ColumnWidths{{QStringLiteral("Kol"), 70}}));
        // Writing what was read gives the same lines in the same order, so saving an unchanged
        // layout does not alter the file.
        QCOMPARE(read->toLines(QStringLiteral("TForm1")), lines);
    }

    // A damaged block is refused as a whole, and no widths are taken from the part before the
    // damage.
    void layoutBlockThatCannotBeReadIsNone_data()
    {
        QTest::addColumn<QStringList>("lines");
        const QStringList good = blockLines();
        // Works on a copy, so each row has exactly one inserted line. Position 1 is directly
        // inside the form, and position 2 is inside PageControl1.
        const auto with = [&good](qsizetype at, const char *line) {
            QStringList lines = good;
            lines.insert(at, QString::fromUtf8(line));
            return lines;
        };
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("last end missing") << good.mid(0, good.size() - 1);
        QTest::newRow("one end too many") << (good + QStringList{QStringLiteral("end")});
        QTest::newRow("unknown line") << with(2, "Height = 5");
        QTest::newRow("text for a width") << with(2, "Width = широкий");
        QTest::newRow("width 0") << with(2, "Width = 0");
        // This number does not fit into a 32-bit int, so it has to be refused before it can wrap
        // into a plausible width.
        QTest::newRow("width far too large") << with(2, "Width = 99999999999");
        // The same kind of line is understood for a panel, but the form itself has no stored
        // width.
        QTest::newRow("width of the window itself") << with(1, "Width = 5");
        QTest::newRow("name with a blank") << with(1, "object a b");
        QTest::newRow("column without a field") << with(2, "Columns..Width = 5");
    }
    void layoutBlockThatCannotBeReadIsNone()
    {
        QFETCH(QStringList, lines);
        QVERIFY(!LayoutBlock::fromLines(lines));
    }
};

QTEST_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
