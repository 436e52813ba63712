/*
 * Exercises the settings text and the layout block by sending values out and back: bytes are
 * parsed or loaded, changed through setValue, setNumberedValues or remove, written with toBytes or
 * save, and parsed again by a fresh IniFile. StoredValues gives some values their written form
 * before they go into setValue, and its reading functions are checked on their own. LayoutBlock
 * takes a separate path, from setters through toLines to fromLines and back to the same lines. The
 * cases share nothing but the section name and the sample block; those that touch the disk work in
 * a temporary folder of their own.
 */
#include "ReadOnlyFile.h"
#include "settings/IniFile.h"
#include "settings/LayoutBlock.h"
#include "settings/StoredValues.h"
#include "storage/Failure.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString section = QStringLiteral("TForm1");

// Builds the sample that the round trip and the unreadable variants both start from. TabSheet1 is
// a text prefix of TabSheet10, so the paths have to be told apart by whole dotted parts, and
// SecretPanel1 has a width of its own as well as a grid inside it.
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
        // The key stands here as formversion and is set below as FormVersion. The expected bytes
        // show that names match without regard to case, that the line keeps its place, and that it
        // takes the spelling of the caller.
        IniFile ini = IniFile::parse("; written by hand\r\n[Other]\r\nA=1\r\n\r\n[TForm1]\r\nformversion=3\r\nKeep=x\r\n"
                                     "\r\n[Last]\r\nB=2\r\n");
        ini.setValue(section, QStringLiteral("FormVersion"), QStringLiteral("0"));
        // A new key goes after the last entry of its section and before the blank line that parts
        // it from the next one. The quotes belong to the stored form: they keep the two leading
        // blanks, and readString takes them off again.
        ini.setValue(section, QStringLiteral("New"), QStringLiteral("'  two blanks'"));
        ini.setValue(QStringLiteral("Fresh"), QStringLiteral("C"), QStringLiteral("Текст"));
        // Lower-case b removes B=2, while the heading [Last] stays although its section is now
        // empty.
        ini.remove(QStringLiteral("Last"), QStringLiteral("b"));
        QStringEncoder windows1251("windows-1251");
        // The input has no byte order mark and every character fits Windows-1251, so the output is
        // expected in that encoding, without a mark.
        const QByteArray expected =
            windows1251.encode(QStringLiteral("; written by hand\r\n[Other]\r\nA=1\r\n\r\n[TForm1]\r\nFormVersion=0\r\nKeep=x\r\n"
                                              "New='  two blanks'\r\n\r\n[Last]\r\n[Fresh]\r\nC=Текст\r\n"));
        QCOMPARE(ini.toBytes(), expected);
        const IniFile again = IniFile::parse(ini.toBytes());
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
        // The file must exist with its old value before it is locked, so the first save has to
        // come before this line.
        ReadOnlyFile readOnly(path);
        if (!readOnly.isReadOnly())
            QSKIP("this file system cannot make a file read-only");
        ini.setValue(section, QStringLiteral("Key"), QStringLiteral("new"));
        try {
            ini.save(path);
            // Reached when save returns without throwing, which would mean that the failure went
            // unreported.
            QFAIL("a read-only file was written");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(path), qPrintable(failure.message()));
        }
        // ini already holds "new" in memory, so the file is loaded afresh to see what is on the
        // disk.
        QCOMPARE(IniFile::load(path).readString(section, QStringLiteral("Key")), QStringLiteral("old"));
    }

    // Each row gives the bytes of an existing file, a path to store in it, and whether the result
    // must be UTF-8 with a byte order mark. The encoding of the input is kept as long as it can
    // hold the new path; otherwise the whole file changes to UTF-8.
    void aSaveNeverReplacesACharacter_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("utf8");
        const QByteArray mark = "\xEF\xBB\xBF";
        // All of these characters, № included, exist in Windows-1251, so the same text can serve
        // as input in both encodings.
        const QString others = QStringLiteral("[Прочее]\r\nИмя=Склад №1\r\n[TForm1]\r\nFormVersion=0\r\n");
        QStringEncoder windows1251("windows-1251");
        const QByteArray othersIn1251 = windows1251.encode(others);
        // The extra line falls into [TForm1], the last section of the text. Its ü and ß are
        // missing from Windows-1251, so this file could not be written in that encoding even with
        // a plain path.
        QTest::newRow("UTF-8 stays UTF-8") << (mark + (others + QStringLiteral("Grüße=ß\r\n")).toUtf8())
                                           << QStringLiteral("/srv/Müller/ZarvoBase.DB") << true;
        QTest::newRow("UTF-8 with Windows-1251 characters only stays UTF-8")
            << (mark + others.toUtf8()) << QStringLiteral("/srv/Склад/ZarvoBase.DB") << true;
        QTest::newRow("Windows-1251 that must hold ü becomes UTF-8")
            << othersIn1251 << QStringLiteral("/srv/Müller/ZarvoBase.DB") << true;
        // This character lies outside the Basic Multilingual Plane and takes two QChar units in a
        // QString, so it has to be judged as a pair and not unit by unit.
        QTest::newRow("Windows-1251 that must hold a sign from beyond the plane becomes UTF-8")
            << othersIn1251 << QStringLiteral("/srv/\U0001F4E6/ZarvoBase.DB") << true;
        QTest::newRow("Windows-1251 stays Windows-1251") << othersIn1251 << QStringLiteral("/srv/Склад/ZarvoBase.DB") << false;
    }
    void aSaveNeverReplacesACharacter()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, path);
        QFETCH(bool, utf8);
        const IniFile read = IniFile::parse(bytes);
        // The change is made on a copy, because read is needed below for the value of Grüße before
        // the change. That key exists in the first row alone; in the others both sides give the
        // result for an absent key.
        IniFile ini = read;
        ini.setValue(section, QStringLiteral("FilenameEdit1_FileName"), StoredValues::text(path));
        const QByteArray written = ini.toBytes();
        QCOMPARE(written.startsWith("\xEF\xBB\xBF"), utf8);
        // 0x1A is the ASCII substitute character, which an encoder may put in place of a character
        // it cannot represent. Finding it would mean that a character was lost.
        QVERIFY2(!written.contains('\x1A'), written.constData());
        const IniFile again = IniFile::parse(written);
        QCOMPARE(again.readString(section, QStringLiteral("FilenameEdit1_FileName")), path);
        QCOMPARE(again.readString(QStringLiteral("Прочее"), QStringLiteral("Имя")), QStringLiteral("Склад №1"));
        QCOMPARE(again.readString(section, QStringLiteral("Grüße")), read.readString(section, QStringLiteral("Grüße")));
        // Written once, the file is written the same way again.
        QCOMPARE(again.toBytes(), written);
    }

    // The limit is 16 MiB, or 16,777,216 bytes, and a file of exactly that size still counts as
    // read whole. One byte more is enough to forbid saving over it.
    void aFileNotReadWholeIsNeverReplaced_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("whole");
        QTest::newRow("16 MiB exactly") << qint64(16 * 1024 * 1024) << true;
        QTest::newRow("one byte more") << qint64(16 * 1024 * 1024 + 1) << false;
        QTest::newRow("far more") << qint64(20 * 1024 * 1024) << false;
    }
    void aFileNotReadWholeIsNeverReplaced()
    {
        QFETCH(qint64, size);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        // The section first, a comment that fills the file, and a key of the user's at its end.
        const QByteArray head = "[TForm1]\r\nFormVersion=0\r\n;";
        const QByteArray tail = "\r\nLast=kept\r\n";
        // The filler makes up the exact total: head has 26 bytes and tail 13, so a file of
        // 16,777,216 bytes gets 16,777,177 letters x in its comment.
        const QByteArray bytes = head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
        {
            // The inner scope ends the life of this QFile, which flushes and closes it before load
            // opens the same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), size);
        }
        IniFile ini = IniFile::load(path);
        // A file read in part still gives the values found at its start, as the next check shows;
        // it is saving that is refused.
        QCOMPARE(ini.isReadWhole(), whole);
        QCOMPARE(ini.readString(section, QStringLiteral("FormVersion")), QStringLiteral("0"));
        ini.setValue(section, QStringLiteral("FormVersion"), QStringLiteral("1"));
        try {
            ini.save(path);
            // Together with the first check in the handler this ties each row to one outcome: save
            // returns for a file read whole and throws Failure for one read in part.
            QVERIFY2(whole, "a file read in part was replaced");
        } catch (const Failure &failure) {
            QVERIFY2(!whole, qPrintable(failure.message()));
            // The message must open with the general sentence that names the file, followed on a
            // later line by a reason that states the limit.
            QVERIFY2(failure.message().startsWith(QStringLiteral("Не удалось сохранить настройки в файл «%1».\n").arg(path))
                         && failure.message().contains(QStringLiteral("16 МБ")),
                     qPrintable(failure.message()));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (whole) {
            // Last stands at the very end of the file, so finding it shows that the rewrite did
            // not cut anything off after the long comment.
            QCOMPARE(IniFile::parse(after).readString(section, QStringLiteral("Last")), QStringLiteral("kept"));
            QCOMPARE(IniFile::parse(after).readString(section, QStringLiteral("FormVersion")), QStringLiteral("1"));
        } else {
            QVERIFY(after == bytes);
        }
    }

    void aLongNumberedRunIsReadAndReplacedWhole()
    {
        // 20,000 lines, one of them in other letters and one copied further down, then a key after a
        // gap in the numbers, which is no part of the run.
        QByteArray bytes = "[TForm1]\r\nFirst=1\r\n";
        for (int number = 0; number < 20'000; ++number)
            bytes +=
                (number == 7 ? "LINE" : "Line") + QByteArray::number(number) + "='line " + QByteArray::number(number) + "'\r\n";
        // Line20000 is missing, which ends the run before Line20001. The second Line12000 must not
        // win over the first, and Line0 under [Next] belongs to another section.
        bytes += "Line12000='copy'\r\nLine20001='after a gap'\r\nOther=kept\r\n[Next]\r\nLine0=x\r\n";
        IniFile ini = IniFile::parse(bytes);
        const QStringList lines = ini.numberedStrings(section, QStringLiteral("Line"));
        QCOMPARE(lines.size(), 20'000);
        for (int number = 0; number < 20'000; ++number)
            QCOMPARE(lines.at(number), QStringLiteral("line %1").arg(number));

        // Two values take the place of 20,000: Line0 and Line1 are overwritten, and Line2 to
        // Line19999 go. The values are passed in their stored form, quotes included, and
        // numberedStrings returns them without the quotes.
        ini.setNumberedValues(section, QStringLiteral("Line"), {QStringLiteral("'a'"), QStringLiteral("'b'")});
        const IniFile again = IniFile::parse(ini.toBytes());
        QCOMPARE(again.numberedStrings(section, QStringLiteral("Line")), (QStringList{"a", "b"}));
        // Line12000 stood twice, so this holds only if the copy further down was removed along
        // with the first one.
        QVERIFY(!again.contains(section, QStringLiteral("Line12000")));
        QCOMPARE(again.readString(section, QStringLiteral("Line20001")), QStringLiteral("after a gap"));
        QCOMPARE(again.readString(section, QStringLiteral("First")), QStringLiteral("1"));
        QCOMPARE(again.readString(section, QStringLiteral("Other")), QStringLiteral("kept"));
        QCOMPARE(again.readString(QStringLiteral("Next"), QStringLiteral("Line0")), QStringLiteral("x"));

        // A longer run written over a shorter one: the lines there are set in their places, the new
        // ones follow the last entry of the section.
        QStringList longer;
        for (int number = 0; number < 20'000; ++number)
            longer << QStringLiteral("'%1'").arg(number);
        ini.setNumberedValues(section, QStringLiteral("Line"), longer);
        const QByteArray written = ini.toBytes();
        // Line0 and Line1 change where they stand, while Line2 and those after it come behind
        // Other=kept. Line20001 keeps both its place and its value.
        QVERIFY(written.startsWith("[TForm1]\r\nFirst=1\r\nLine0='0'\r\nLine1='1'\r\nLine20001='after a gap'\r\n"
                                   "Other=kept\r\nLine2='2'\r\n"));
        // The new run ends at Line19999 and there is still no Line20000, so Line20001 is not
        // counted and the size is exactly 20,000.
        QCOMPARE(IniFile::parse(written).numberedStrings(section, QStringLiteral("Line")).size(), 20'000);
    }

    // The columns are the text given, the form StoredValues::text makes of it, and what readString
    // returns after a write and a parse. The first and last agree except where the text has outer
    // blanks, which are dropped.
    void textsAreWrittenSoThatReadingGivesThemBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "D:\\Склад\\"
                               << "D:\\Склад\\"
                               << "D:\\Склад\\";
        QTest::newRow("blanks around") << "  /home/склад/ZarvoBase.DB "
                                       << "/home/склад/ZarvoBase.DB"
                                       << "/home/склад/ZarvoBase.DB";
        // Reading takes off one pair of enclosing quotes, so a text that already has a pair gets a
        // second one around it.
        QTest::newRow("in double quotes") << "\"a b\""
                                          << "\"\"a b\"\""
                                          << "\"a b\"";
        QTest::newRow("in single quotes") << "'a'"
                                          << "\"'a'\""
                                          << "'a'";
        QTest::newRow("one quote only") << "\"a"
                                        << "\"a"
                                        << "\"a";
        // One character is both the first and the last here, yet it is no pair and must be left
        // alone.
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
        QVERIFY(!StoredValues::readTruth(QStringLiteral("1"), &truth));
        // A value to recognise: the three refused texts below must leave the variable as it was,
        // so 7 has to survive them.
        int whole = 7;
        QVERIFY(!StoredValues::readWholeNumber(QStringLiteral("шестьдесят"), 1, 730, &whole));
        QVERIFY(!StoredValues::readWholeNumber(QStringLiteral("1,5"), 1, 730, &whole));
        QVERIFY(!StoredValues::readWholeNumber(QStringLiteral("nan"), 1, 730, &whole));
        QCOMPARE(whole, 7);
        // Fractions are rounded, 89.6 to 90, and numbers outside the given range are brought to
        // its edge, 1e9 to 730. Neither counts as a failure.
        QVERIFY(StoredValues::readWholeNumber(QStringLiteral("89.6"), 1, 730, &whole));
        QCOMPARE(whole, 90);
        QVERIFY(StoredValues::readWholeNumber(QStringLiteral("1e9"), 1, 730, &whole));
        QCOMPARE(whole, 730);
        // The second argument holds the defaults by position. The third place gets no number and
        // stays 3, 40 lands in the fourth, and the fifth, for which the text has nothing, stays 5.
        QCOMPARE(StoredValues::readNumbers(QStringLiteral("10, 20,,x 40"), {1, 2, 3, 4, 5}), (QList<int>{10, 20, 3, 40, 5}));
    }

    void layoutBlockRoundTrip()
    {
        const QStringList lines = blockLines();
        QCOMPARE(lines.first(), QStringLiteral("object TForm1"));
        QCOMPARE(lines.last(), QStringLiteral("end"));
        // Each level is indented by two blanks. SecretPanel1 is three levels below TForm1 and
        // starts at column 6, so its width starts at 8, and the column width of the grid inside it
        // at 10.
        QVERIFY(lines.contains(QStringLiteral("        Width = 411")));
        QVERIFY(lines.contains(QStringLiteral("          Columns.Name.Width = 94")));
        // Three of the sample's setters pass through TabSheet1, but it must be written as one
        // object. The count compares whole lines, so TabSheet10 does not add to it.
        QCOMPARE(lines.count(QStringLiteral("    object TabSheet1")), 1);
        QCOMPARE(lines.filter(QStringLiteral("object ")).size(),
                 lines.filter(QRegularExpression(QStringLiteral("^ *end$"))).size());
        const std::optional<LayoutBlock> read = LayoutBlock::fromLines(lines);
        // Leaves the case here if the block could not be read, since the lines below dereference
        // the optional.
        QVERIFY(read);
        QCOMPARE(read->panelWidth(QStringLiteral("PageControl1.TabSheet1.SecretPanel1")), std::optional<int>(411));
        QCOMPARE(read->columnWidths(QStringLiteral("PageControl1.TabSheet1.SecretPanel1.DBGridEh7")),
                 (LayoutBlock::ColumnWidths{{QStringLiteral("Name"), 94}}));
        QCOMPARE(read->columnWidths(QStringLiteral("PageControl1.TabSheet2.DBGridEh8")),
                 (LayoutBlock::ColumnWidths{{QStringLiteral("Kol"), 70}}));
        QCOMPARE(read->toLines(QStringLiteral("TForm1")), lines);
    }

    void layoutBlockThatCannotBeReadIsNone_data()
    {
        QTest::addColumn<QStringList>("lines");
        const QStringList good = blockLines();
        // Returns a copy of the good block with one line put in at the given index. Index 1 lies
        // directly inside TForm1 and index 2 inside PageControl1, which decides what object the
        // line belongs to.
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
        // 99,999,999,999 does not fit a 32-bit int, so it has to be refused and not cut down to
        // some other width.
        QTest::newRow("width far too large") << with(2, "Width = 99999999999");
        // The same kind of line is valid inside a child object; at index 1 it would give a width
        // to TForm1 itself.
        QTest::newRow("width of the window itself") << with(1, "Width = 5");
        QTest::newRow("name with a blank") << with(1, "object a b");
        QTest::newRow("column without a field") << with(2, "Columns..Width = 5");
        QStringList deep{QStringLiteral("object TForm1")};
        for (int depth = 0; depth < 40; ++depth)
            deep << QStringLiteral("object P%1").arg(depth);
        deep << QStringLiteral("Width = 5");
        // 41 ends close the 40 nested objects and TForm1, so the block is balanced and its depth
        // is the reason left for refusing it.
        deep += QStringList(41, QStringLiteral("end"));
        QTest::newRow("nested deeper than any window") << deep;
    }
    void layoutBlockThatCannotBeReadIsNone()
    {
        QFETCH(QStringList, lines);
        QVERIFY(!LayoutBlock::fromLines(lines));
    }
};

QTEST_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
