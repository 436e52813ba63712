/*
 * Checks how texts are ordered, folded and searched in SQLite tables, holding the program's sort
 * keys, collation and case folding against fixed lists and against Qt's own. Every test gets a
 * fresh folder, connection and set of lists from init, and cleanup takes them down in reverse. The
 * list tests store texts in the Grup column, set a sort or filter on the stock list and read the
 * rows back through listed. Others call TextFunctions or query the connection directly. The last
 * one disconnects and lets the sqlite3 tool read and write the same files.
 */
#include "ProgramLists.h"
#include "TestProgramFolder.h"
#include "storage/Database.h"
#include "storage/Statement.h"
#include "storage/TextFunctions.h"

#include <QCollator>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtTest>

#include <memory>

// Texts as Russian users compare them: sorting in dictionary order and matching without regard to
// letter case, by functions of the connection that leave the table files as a plain sqlite3 knows them.
class TextOrderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    // Declared after the folder and before the lists because members are destroyed in reverse
    // order, which matches the order in cleanup.
    std::unique_ptr<Database> database;
    std::unique_ptr<ProgramLists> sets;

    // The texts go into Grup, the column that the tests sort, filter and read back.
    void addGoods(const QStringList &names)
    {
        for (const QString &name : names)
            folder->addStock(QStringLiteral("Товар"), name, 1, 1);
    }
    // Reads one column of every row in the order shown. The refresh comes first so that a sort or
    // filter set just before takes effect, and the tests need no separate open. A null becomes the
    // marker <NULL>, which keeps it apart from an empty text.
    QStringList listed(RecordSet &set, const QString &field)
    {
        set.refresh();
        QStringList shown;
        for (int row = 0; row < set.rowCount(); ++row) {
            const QVariant value = set.valueAt(row, field);
            shown << (value.isNull() ? QStringLiteral("<NULL>") : value.toString());
        }
        return shown;
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        database = std::make_unique<Database>();
        database->connect(folder->places());
        sets = std::make_unique<ProgramLists>(*database);
    }
    void cleanup()
    {
        // The lists refer to the database, and the database works on files in the folder, so each
        // goes before the thing it depends on.
        sets.reset();
        database.reset();
        folder.reset();
    }

    void textsSortAsInARussianDictionary()
    {
        // Digits first, then Cyrillic, then Latin; letter case only breaks ties, "ё" stands with "е".
        const QStringList dictionary = {QStringLiteral("<NULL>"),   QStringLiteral("10"),       QStringLiteral("2 кг"),
                                        QStringLiteral("апельсин"), QStringLiteral("Апельсин"), QStringLiteral("Банан"),
                                        QStringLiteral("еж"),       QStringLiteral("Ёж"),       QStringLiteral("елка"),
                                        QStringLiteral("ёлка"),     QStringLiteral("ель"),      QStringLiteral("Ель"),
                                        QStringLiteral("яблоко"),   QStringLiteral("apple"),    QStringLiteral("Zebra")};
        // Positions in dictionary, each used once, in a mixed order: the first rows stored are
        // "Ёж", "apple" and the null. Rows shown in the order they were added therefore cannot
        // pass for sorted ones.
        const QList<int> stored = {7, 13, 0, 5, 10, 2, 14, 8, 1, 11, 4, 9, 3, 12, 6};
        for (const int i : stored) {
            // The marker stands for a record with no Grup at all, so the column is left out of the
            // INSERT instead of storing the marker as text.
            if (dictionary.at(i) == QLatin1String("<NULL>"))
                folder->exec(QStringLiteral("ZarvoBase.DB"),
                             QStringLiteral("INSERT INTO ZarvoBase (Name, Kol) VALUES ('Товар', 1)"));
            else
                addGoods({dictionary.at(i)});
        }
        RecordSet &stock = sets->stock.list;
        stock.setSort(QStringLiteral("Grup"), Qt::AscendingOrder);
        // The expected list has "10" before "2 кг": digits are compared one by one as characters,
        // not as whole numbers.
        QCOMPARE(listed(stock, QStringLiteral("Grup")), dictionary);
        stock.setSort(QStringLiteral("Grup"), Qt::DescendingOrder);
        // No value occurs twice, so the descending order is the exact mirror of the ascending one,
        // with the null last.
        QStringList reversed = dictionary;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(listed(stock, QStringLiteral("Grup")), reversed);
    }

    void keysOrderAsTheRussianCollation()
    {
        // Pairs of words from letters, digits, blanks and punctuation of the tables' repertoire.
        const QStringList words = {
            "",
            "а",
            "А",
            "аб",
            "Аб",
            "аБ",
            "ё",
            "Ё",
            "е",
            "Е",
            "ёж",
            "еж",
            "Ёж",
            "ежи",
            "ель",
            "Ель",
            "ёлка",
            "елка",
            "й",
            "и",
            "Й",
            "ъ",
            "ь",
            "я",
            "Я",
            "z",
            "Z",
            "a",
            "A",
            "ab",
            "aB",
            "Ab",
            "1",
            "10",
            "2",
            "2 кг",
            "2-й",
            "2.5",
            "a b",
            "ab.",
            "(а)",
            "«а»",
            "№ 5",
            "ґ",
            "Ґ",
            "г",
            "є",
            "е-мое",
            "Товар номер 10",
            "товар номер 9",
            "Ї",
            "і",
            "i",
        };
        // Qt's Russian collation serves as the reference, so the expected order does not come from
        // the program's own rules.
        QCollator russian(QLocale(QLocale::Russian, QLocale::Russia));
        for (const QString &a : words) {
            for (const QString &b : words) {
                const int expected = russian.compare(a, b);
                // Where the collator sees no difference, as with a word and itself, there is no
                // order to hold the keys to.
                if (expected == 0)
                    continue;
                const int actual = TextFunctions::sortKey(a).compare(TextFunctions::sortKey(b));
                // Only the direction is compared, as the size of either result means nothing.
                // Equal keys for two words the collator tells apart would pass when expected is
                // above zero, but both loops run over the whole list, so the swapped pair has
                // expected below zero and fails.
                QVERIFY2((actual < 0) == (expected < 0), qPrintable(QStringLiteral("«%1» and «%2»").arg(a, b)));
            }
        }
    }

    void theCollationComparesAsTheKeys()
    {
        // The lists sort by the collation; it must order every pair as the keys do: texts that
        // begin alike and differ in one byte of a letter, characters the order ignores, characters
        // beyond the tables' repertoire, one text the beginning of another.
        const QStringList words = {QString(),
                                   "",
                                   "а",
                                   "А",
                                   "аб",
                                   "Аб",
                                   "аБ",
                                   "ё",
                                   "Ё",
                                   "е",
                                   "Е",
                                   "ёж",
                                   "еж",
                                   "Ёж",
                                   "ежи",
                                   "ель",
                                   "Ель",
                                   "ёлка",
                                   "елка",
                                   "й",
                                   "и",
                                   "ъ",
                                   "ь",
                                   "я",
                                   "Я",
                                   "z",
                                   "Z",
                                   "a",
                                   "A",
                                   "ab",
                                   "aB",
                                   "1",
                                   "10",
                                   "2",
                                   "2 кг",
                                   "2.5",
                                   "a b",
                                   "(а)",
                                   "«а»",
                                   "№ 5",
                                   "ґ",
                                   "Ґ",
                                   "є",
                                   "е-мое",
                                   "Товар номер 10",
                                   "товар номер 9",
                                   "Ї",
                                   "і",
                                   "i",
                                   QStringLiteral("е\u00ADж"),
                                   QStringLiteral("еж\u00AD"),
                                   QStringLiteral("\u0001е"),
                                   QStringLiteral("е\u4E00"),
                                   QStringLiteral("е\u4E01"),
                                   QStringLiteral("\u4E00"),
                                   QStringLiteral("е\U0001F600"),
                                   QStringLiteral("ежё"),
                                   QStringLiteral("ёже"),
                                   QStringLiteral("ЕЖЁ"),
                                   QStringLiteral("Молоток слесарный, 300 г"),
                                   QStringLiteral("Молоток слесарный, 500 г"),
                                   QStringLiteral("Молоток Слесарный, 300 г")};
        // The collation and zarvo_sort_key are known to the program's own connection, so the query
        // has to run on it.
        QSqlQuery query(database->connection());
        // Each column reduces a comparison to its sign: greater gives 1 - 0 = 1, less gives 0 - 1
        // = -1, equal gives 0. The first asks the collation, the second compares the keys. A null
        // operand makes the first column null, since SQL comparisons with null are null.
        QVERIFY(query.prepare(
            QStringLiteral("SELECT (:a COLLATE zarvo_ru > :b) - (:a COLLATE zarvo_ru < :b), "
                           "(zarvo_sort_key(:a) > zarvo_sort_key(:b)) - (zarvo_sort_key(:a) < zarvo_sort_key(:b))")));
        for (const QString &a : words) {
            for (const QString &b : words) {
                // The list holds both a null string and an empty one. The null one is bound
                // explicitly as SQL NULL, while the empty one stays a text of no characters.
                query.bindValue(QStringLiteral(":a"), a.isNull() ? QVariant() : QVariant(a));
                query.bindValue(QStringLiteral(":b"), b.isNull() ? QVariant() : QVariant(b));
                QVERIFY(query.exec());
                QVERIFY(query.next());
                // Unlike the check against the collator, ties count here: if the keys of two
                // different texts are equal, the collation must call them equal too.
                QVERIFY2(query.value(0) == query.value(1), qPrintable(QStringLiteral("«%1» and «%2»").arg(a, b)));
            }
        }
    }

    void numbersAndDatesSortAsBefore()
    {
        // The quantities tell numeric order from text order: as numbers 9, 10, 100 give б, а, в,
        // while as texts "10", "100", "9" would give а, в, б. Neither expected list matches the
        // order in which the rows are added.
        folder->addStock(QStringLiteral("А"), QStringLiteral("а"), 10, 1, QStringLiteral("2004-02-01"));
        folder->addStock(QStringLiteral("А"), QStringLiteral("б"), 9, 1, QStringLiteral("2003-12-31"));
        folder->addStock(QStringLiteral("А"), QStringLiteral("в"), 100, 1, QStringLiteral("2004-01-26"));
        RecordSet &stock = sets->stock.list;
        stock.setSort(QStringLiteral("Kol"), Qt::AscendingOrder);
        QCOMPARE(listed(stock, QStringLiteral("Grup")),
                 (QStringList{QStringLiteral("б"), QStringLiteral("а"), QStringLiteral("в")}));
        // Dates written year first sort by time even as texts: the last day of 2003, then January
        // and February 2004, hence б, в, а.
        stock.setSort(QStringLiteral("Data"), Qt::AscendingOrder);
        QCOMPARE(listed(stock, QStringLiteral("Grup")),
                 (QStringList{QStringLiteral("б"), QStringLiteral("в"), QStringLiteral("а")}));
    }

    void containsIgnoresLetterCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // SQLite's own LIKE ignores letter case for ASCII letters only, so the Cyrillic rows
        // depend on the program's folding.
        QTest::newRow("small Cyrillic") << "сапоги" << QStringList{"Сапоги", "САПОГИ зимние"};
        QTest::newRow("capital Cyrillic") << "ЗИМНИЕ" << QStringList{"САПОГИ зимние"};
        QTest::newRow("ё and Ё") << "ёлочн" << QStringList{"ЁЛОЧНЫЕ игрушки"};
        QTest::newRow("Latin") << "boots" << QStringList{"BOOTS Ё"};
        QTest::newRow("Ukrainian Ґ") << "ґанок" << QStringList{"Ґанок"};
        // In LIKE a percent sign matches any run of characters. Taken as a wildcard, the typed
        // text would also find "Туфли 1000".
        QTest::newRow("percent is itself") << "100%" << QStringList{"Туфли 100%"};
        // An underscore in LIKE matches any one character, so as a wildcard it would find "axb" as
        // well.
        QTest::newRow("underscore is itself") << "a_b" << QStringList{"a_b"};
    }
    void containsIgnoresLetterCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // Every data row searches the same full set, which includes the near misses "Туфли 1000"
        // and "axb" that must stay out.
        addGoods({QStringLiteral("Сапоги"), QStringLiteral("САПОГИ зимние"), QStringLiteral("ЁЛОЧНЫЕ игрушки"),
                  QStringLiteral("BOOTS Ё"), QStringLiteral("Ґанок"), QStringLiteral("Туфли 100%"), QStringLiteral("Туфли 1000"),
                  QStringLiteral("a_b"), QStringLiteral("axb")});
        RecordSet &stock = sets->stock.list;
        stock.setFilter({{QStringLiteral("Grup"), Condition::Op::Contains, typed}});
        // No sort is set, so where two rows are found they are expected in the order they were
        // added.
        QCOMPARE(listed(stock, QStringLiteral("Grup")), found);
    }

    void containsMatchingCaseKeepsLetterCase()
    {
        // The Latin pair matters as much as the Cyrillic one: a plain LIKE would find both "BOOTS"
        // and "boots".
        addGoods({QStringLiteral("Сапоги"), QStringLiteral("сапоги"), QStringLiteral("BOOTS"), QStringLiteral("boots")});
        RecordSet &stock = sets->stock.list;
        stock.setFilter({{QStringLiteral("Grup"), Condition::Op::ContainsMatchingCase, QStringLiteral("сапоги")}});
        QCOMPARE(listed(stock, QStringLiteral("Grup")), QStringList{QStringLiteral("сапоги")});
        stock.setFilter({{QStringLiteral("Grup"), Condition::Op::ContainsMatchingCase, QStringLiteral("boots")}});
        QCOMPARE(listed(stock, QStringLiteral("Grup")), QStringList{QStringLiteral("boots")});
    }

    void foldingAgreesWithUnicodeForEveryStoredCharacter()
    {
        // Letter case is folded by a short way of its own for the letters of the tables' repertoire.
        QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
        QString all;
        // Gathers the characters of the Windows-1251 code page from the blank upwards, leaving out
        // the control codes below 32. Each byte is decoded by itself.
        for (int byte = 32; byte < 256; ++byte) {
            const char one = char(byte);
            all += QString(decoder.decode(QByteArrayView(&one, 1)));
        }
        // The upper and lower forms are tried too, as they can leave the code page: the micro
        // sign, for one, becomes a Greek capital letter. The short way must agree with Qt's
        // folding there as well.
        for (const QString &text : {all, all.toUpper(), all.toLower()})
            QCOMPARE(TextFunctions::fold(text), text.toCaseFolded());
        // The connection matches by that folding.
        QSqlQuery query(database->connection());
        // The condition is tested on bound values without any table, so the outcome depends on the
        // matching alone.
        QVERIFY(query.prepare(
            QStringLiteral("SELECT %1")
                .arg(database->dialect().containsCondition(QStringLiteral(":text"), QStringLiteral(":part"), true))));
        // The whole repertoire is searched for in its other letter case, both ways round. Text and
        // part cover the same characters from end to end, so a single one that folds differently
        // turns the answer to 0.
        for (const auto &[text, part] : {std::pair{all.toUpper(), all.toLower()}, std::pair{all.toLower(), all.toUpper()}}) {
            query.bindValue(QStringLiteral(":text"), text);
            query.bindValue(QStringLiteral(":part"), part);
            QVERIFY(query.exec() && query.next());
            QCOMPARE(query.value(0).toInt(), 1);
        }
    }

    void tableFilesStayPlainForTheSqliteTool()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        // A machine without the tool skips the test instead of failing it.
        if (tool.isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        addGoods({QStringLiteral("Сапоги"), QStringLiteral("Ёлка")});
        RecordSet &stock = sets->stock.list;
        stock.setSort(QStringLiteral("Grup"), Qt::AscendingOrder);
        stock.setFilter({{QStringLiteral("Grup"), Condition::Op::Contains, QStringLiteral("а")}});
        // Uses the program's sorting and matching on the file before it is inspected, so that
        // anything they might leave in it would be there to find.
        QCOMPARE(listed(stock, QStringLiteral("Grup")), (QStringList{QStringLiteral("Ёлка"), QStringLiteral("Сапоги")}));
        Statement update(*database, QStringLiteral("UPDATE ZarvoBase SET Kol=Kol+1"));
        update.run();
        QCOMPARE(update.rowsAffected(), 2);
        // The list and the connection are closed first, so the tool works on files that this
        // program no longer holds open.
        stock.close();
        database->disconnect();

        // A schema that mentions a function or collation of the program would be unusable for a
        // tool that does not know them. The expected output is "ok" from the integrity check and
        // then 0 such entries. The search with instr minds letter case, so the table name
        // ZarvoBase does not count as a match.
        for (const char *file : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB", "Temp.db"}) {
            QProcess sqlite;
            sqlite.start(
                tool,
                {folder->dataFile(QString::fromLatin1(file)),
                 QStringLiteral("PRAGMA integrity_check; SELECT COUNT(*) FROM sqlite_master WHERE instr(sql, 'zarvo_') > 0;")});
            // The limit is 30 seconds. The result is also false if the process never started, so
            // that case fails here and not at the exit code.
            QVERIFY(sqlite.waitForFinished(30000));
            QCOMPARE(sqlite.exitCode(), 0);
            QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), QStringLiteral("ok\n0"));
        }
        QProcess sqlite;
        // Now the plain tool writes as well as reads, which would fail if a write to the table
        // needed something that only the program's connection provides.
        sqlite.start(tool, {folder->dataFile(QStringLiteral("ZarvoBase.DB")),
                            QStringLiteral(
                                "UPDATE ZarvoBase SET Kol=Kol*10; INSERT INTO ZarvoBase (Grup, Kol) VALUES ('Кеды', 1);"
                                " SELECT group_concat(Grup || ':' || Kol, ' ') FROM (SELECT * FROM ZarvoBase ORDER BY Grup);")});
        QVERIFY(sqlite.waitForFinished(30000));
        QCOMPARE(sqlite.exitCode(), 0);
        // Each stored quantity went from 1 to 2 through the program and then to 20 through the
        // tool, while the added row keeps its 1. The tool sorts by the bytes of the text, in which
        // Ё comes before К and К before С.
        QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), QStringLiteral("Ёлка:20.0 Кеды:1.0 Сапоги:20.0"));
    }
};

QTEST_MAIN(TextOrderTest)
#include "tst_textorder.moc"
