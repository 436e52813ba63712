// The database server on the tab "Настройки": its check, how the settings file keeps it at close
// and the next start applies it, and a stored one that holds a password.

#include "EngineWindowTest.h"
#include "TypeText.h"
#include "gui/app/MainWindow.h"
#include "gui/settings/SettingsArea.h"
#include "settings/IniFile.h"
#include "storage/ServerConnection.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTabWidget>
#include <QtTest>

namespace {
// Every string with a password below holds this one.
const QString secret = QStringLiteral("s3cr3t-Пароль");
// A server nobody listens on: the loopback's port 1 refuses at once.
const QString nobody = QStringLiteral("host=127.0.0.1 port=1 dbname=zarvo user=zarvo connect_timeout=5");
} // namespace

// Each test makes its tables, opens the window, types into the server field and closes the window.
// It then reads the settings file or opens a second window on the same folder. That second window
// is the "next start": the folder and its settings file outlive the window. The engine differs
// between tests, so each calls makeTables() itself, before a window is opened.
class ServerSettingsTest : public EngineWindowTest<> {
    Q_OBJECT

    SettingsArea *settings() const { return window->settingsArea(); }
    // Looked up through the window on each call, because tests destroy the window and open
    // another; a pointer kept across that would dangle. Needs an open window.
    QLineEdit *field() const { return settings()->serverEdit(); }
    // The raw bytes, for checks of line ends, section order and code page. A file that cannot be
    // opened gives the same empty result as an empty file.
    QByteArray storedBytes() const
    {
        QFile file(tables->places().settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The string as the program's own reader decodes it, so it can be compared with typed text
    // whatever its letters; storedBytes() shows how it was encoded.
    QString storedServer() const
    {
        return IniFile::load(tables->places().settingsFile()).value(QStringLiteral("Server"), QStringLiteral("Connection"));
    }
    void typeIntoField(const QString &text)
    {
        // A field on a page that is not current is hidden and cannot hold the keyboard focus, so
        // the page is changed first.
        window->pageControl()->setCurrentIndex(3);
        field()->setFocus();
        replaceText(field(), text);
    }
    // Closing is what writes the settings, so close() must come before the window is destroyed.
    // The tables and the folder stay, ready for the next openWindow().
    void closeWindowOnly()
    {
        QVERIFY(window->close());
        window.reset();
    }
    // No box repeats the password.
    void verifySecretKept() const
    {
        for (const QString &text : boxes.texts())
            QVERIFY2(!text.contains(secret), qPrintable(text));
    }

private slots:
    // Runs after a failed test too: a failed check returns from the test early and may leave its
    // window open.
    void cleanup() { closeWindow(); }

    void theFieldAndItsButton()
    {
        makeTables(Engine::Folder);
        openWindow();
        window->pageControl()->setCurrentIndex(3);
        QCOMPARE(field()->objectName(), QStringLiteral("ServerConnectionEdit"));
        QVERIFY(field()->isVisible());
        QVERIFY(field()->text().isEmpty());
        QCOMPARE(settings()->serverCheckButton()->text(), QStringLiteral("Проверить подключение"));
        QLabel *label = nullptr;
        // The label is found by its buddy and not by its text, so this also proves that the label
        // is tied to the field.
        for (QLabel *each : settings()->findChildren<QLabel *>())
            if (each->buddy() == field())
                label = each;
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Сервер базы данных:"));
        QVERIFY(!field()->accessibleName().isEmpty());
        // The hint doubles as the failure message, so a failure names the form of connection
        // string that the tooltip lacks.
        for (const char *hint : {"host=", "port=", "dbname=", "user=", "postgresql://", "service=", "~/.pgpass"})
            QVERIFY2(field()->toolTip().contains(QString::fromLatin1(hint)), hint);
    }

    // Each answer of the check, for the text typed into the field.
    void checkAnswers_data()
    {
        QTest::addColumn<QString>("typed"); // "ready" and "no tables" stand for a database of the test's server
        // The enum travels as an int, so the column needs no type of its own and a mismatch prints
        // as a number.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("begins");
        const auto error = int(ScriptedMessageBoxes::Kind::Error);
        const auto plain = int(ScriptedMessageBoxes::Kind::Plain);
        // %1 is the port of the test's server; checkAnswers() fills it in, as it does the real
        // string for "ready".
        QTest::newRow("ready") << "ready" << plain << "Сервер базы данных «127.0.0.1:%1» готов к работе.";
        QTest::newRow("no tables") << "no tables" << error << "Сервер базы данных «127.0.0.1:%1» отвечает, но на нём нет таблиц";
        // The line break is part of the expected text: the first line must end right after the
        // server's name, with more text below it.
        QTest::newRow("unreachable") << nobody << error << "Не удалось подключиться к серверу базы данных «127.0.0.1:1».\n";
        // This server would refuse the connection as well. Expecting the answer about the password
        // shows that the string is judged before a connection is tried.
        QTest::newRow("password") << nobody + QStringLiteral(" password=") + secret << error
                                  << "Строка подключения к серверу базы данных содержит пароль.";
        QTest::newRow("password in an address") << QStringLiteral("postgresql://zarvo:%1@127.0.0.1:1/zarvo").arg(secret) << error
                                                << "Строка подключения к серверу базы данных содержит пароль.";
        // The quote is left open, so the string cannot be split into its parameters. The answer is
        // about its form, and must still not repeat what follows the quote.
        QTest::newRow("malformed, password and all") << QStringLiteral("host=127.0.0.1 password='%1").arg(secret) << error
                                                     << "Строка подключения к серверу базы данных записана неверно.";
        QTest::newRow("empty") << QString() << plain << "Сервер базы данных не указан";
    }
    void checkAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QString, begins);
        makeTables(Engine::Server);
        // The rows are built before makeTables() has run for them, so they carry only a marker for
        // a database that exists from here on.
        if (typed == QLatin1String("ready")) {
            typed = tables->connectionString();
        } else if (typed == QLatin1String("no tables")) {
            // A database just created has none of the program's tables, while the server itself
            // answers.
            const QString database = server->createDatabase();
            typed = server->connectionString(database);
        }
        begins = begins.contains(QLatin1String("%1")) ? begins.arg(server->port()) : begins;
        openWindow();
        typeIntoField(typed);
        QTest::mouseClick(settings()->serverCheckButton(), Qt::LeftButton);
        // Nothing is waited for here: the check has to finish, and show its one box, before the
        // click returns.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(int(boxes.shown.first().kind), kind);
        QVERIFY2(boxes.shown.first().text.startsWith(begins), qPrintable(boxes.shown.first().text));
        // An override cursor applies to the whole application until it is restored, so it must be
        // gone after a failed check as well as a good one.
        QVERIFY(!QGuiApplication::overrideCursor());
        verifySecretKept();
        // Checking writes nothing and changes nothing the program works on.
        QVERIFY(!window->database().isServer());
        QCOMPARE(window->stockLists().list.isOpen(), true);
    }

    void aServerEnteredTakesEffectAtTheNextStart()
    {
        makeTables(Engine::Server);
        // One row on the server and one in the folder, with different names: the name in the list
        // tells which of the two the window reads.
        tables->addStock(QStringLiteral("Сервер"), QStringLiteral("товар"), 1, 1);
        tables->folder().addStock(QStringLiteral("Папка"), QStringLiteral("товар"), 1, 1);
        openWindow();
        QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Папка"));
        typeIntoField(tables->connectionString());
        // This run keeps its tables.
        QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Папка"));
        closeWindowOnly();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        // The section goes after the window's, in the file's CRLF lines.
        const QByteArray stored = storedBytes();
        QVERIFY(stored.indexOf("[TForm1]\r\n") == 0);
        QVERIFY(stored.endsWith("\r\n[Server]\r\nConnection=" + tables->connectionString().toUtf8() + "\r\n"));

        openWindow();
        QVERIFY(window->database().isServer());
        QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Сервер"));
        QCOMPARE(field()->text(), tables->connectionString());
        // Closed unchanged, the file stays as it was; emptied, the next start is on the folder again.
        closeWindowOnly();
        QCOMPARE(storedServer(), tables->connectionString());
        openWindow();
        typeIntoField(QString());
        closeWindowOnly();
        // Emptying a stored server keeps the section and its key with no value. A file that had no
        // server gets no section at all, as aFileWithoutAServerGetsNone() checks.
        QVERIFY(storedBytes().endsWith("\r\n[Server]\r\nConnection=\r\n"));
        openWindow();
        QVERIFY(!window->database().isServer());
        QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Папка"));
        QVERIFY(field()->text().isEmpty());
    }

    void aFileWithoutAServerGetsNone()
    {
        makeTables(Engine::Folder);
        openWindow();
        closeWindowOnly();
        QVERIFY(!storedBytes().contains("[Server]"));
        // Typed and taken back again is no server either.
        openWindow();
        // What counts at close is the text then in the field, not whether it was edited on the
        // way.
        typeIntoField(nobody);
        typeIntoField(QString());
        closeWindowOnly();
        QVERIFY(!storedBytes().contains("[Server]"));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
    }

    void aServerIsStoredInTheFilesCodePage()
    {
        makeTables(Engine::Folder);
        openWindow();
        // Cyrillic letters make the encoding visible: "с" is the single byte F1 in windows-1251
        // but the two bytes D1 81 in UTF-8.
        const QString typed = QStringLiteral("host=127.0.0.1 dbname=склад user=кладовщик");
        typeIntoField(typed);
        closeWindowOnly();
        QVERIFY(storedBytes().endsWith("\r\n[Server]\r\nConnection=" + QByteArray(QStringEncoder("windows-1251").encode(typed))
                                       + "\r\n"));
        QCOMPARE(storedServer(), typed);
    }

    // A string the program could not use is not written at close: the file keeps what it had.
    void aRefusedStringIsNotWritten_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("begins");
        const QString password = QStringLiteral("Строка подключения к серверу базы данных содержит пароль.");
        // The string is plain ASCII, so its UTF-8 bytes are also its windows-1251 bytes.
        const QByteArray stored = "[Server]\r\nConnection=" + nobody.toUtf8() + "\r\n";
        QTest::newRow("password, no server before") << QByteArray() << nobody + QStringLiteral(" password=") + secret << password;
        QTest::newRow("password, a server before")
            << stored << QStringLiteral("postgresql://zarvo:%1@127.0.0.1/zarvo").arg(secret) << password;
        QTest::newRow("malformed") << stored << QStringLiteral("host='127.0.0.1")
                                   << "Строка подключения к серверу базы данных записана неверно.";
    }
    void aRefusedStringIsNotWritten()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, typed);
        QFETCH(QString, begins);
        makeTables(Engine::Folder);
        tables->folder().writeSettings(before);
        // For the row without a server the file just written is removed, so the window starts with
        // no settings file. With a server the first condition holds and remove() is not called.
        QVERIFY(!before.isEmpty() || QFile::remove(tables->places().settingsFile()));
        if (before.isEmpty()) {
            openWindow();
        } else {
            // The stored server cannot be reached: the only box of this start.
            window = std::make_unique<MainWindow>(tables->places(), boxes, clock);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QCOMPARE(boxes.errors().size(), 1);
            // Cleared so that the count after closing covers only the box shown at close.
            boxes.shown.clear();
        }
        typeIntoField(typed);
        closeWindowOnly();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().kind, ScriptedMessageBoxes::Kind::Plain);
        QVERIFY2(boxes.shown.first().text.startsWith(begins), qPrintable(boxes.shown.first().text));
        QVERIFY2(boxes.shown.first().text.endsWith(QStringLiteral("Новая строка подключения не сохранена: в настройках "
                                                                  "осталась прежняя.")),
                 qPrintable(boxes.shown.first().text));
        QVERIFY(!storedBytes().contains(secret.toUtf8()));
        // The secret has Cyrillic letters, so its bytes differ between the two encodings; a search
        // for one form would miss the other.
        QVERIFY(!storedBytes().contains(QByteArray(QStringEncoder("windows-1251").encode(secret))));
        QCOMPARE(storedServer(), before.isEmpty() ? QString() : nobody);
        QCOMPARE(storedBytes().contains("[Server]"), !before.isEmpty());
        verifySecretKept();
    }

    // A stored string that holds a password is refused at start-up, which goes no further, and is
    // neither shown nor lost.
    void aStoredPasswordIsRefusedAtStartUp_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("keyword") << nobody + QStringLiteral(" password=") + secret;
        QTest::newRow("quoted keyword") << QStringLiteral("host=127.0.0.1 password='%1' dbname=zarvo").arg(secret);
        QTest::newRow("address") << QStringLiteral("postgresql://zarvo:%1@127.0.0.1:1/zarvo").arg(secret);
        QTest::newRow("address parameter") << QStringLiteral("postgresql://127.0.0.1:1/zarvo?password=%1").arg(secret);
        // The open quote keeps this string from being parsed, so its password cannot be picked out
        // as a parameter, yet it must stay hidden like the others.
        QTest::newRow("malformed") << QStringLiteral("host=127.0.0.1 password='%1").arg(secret);
    }
    void aStoredPasswordIsRefusedAtStartUp()
    {
        QFETCH(QString, stored);
        makeTables(Engine::Folder);
        // The folder has a usable table with a row, so a list that stays closed below is due to
        // the refused string and not to missing data.
        tables->folder().addStock(QStringLiteral("Папка"), QStringLiteral("товар"), 1, 1);
        // Written in the file's code page, as the program itself would store it, so that the
        // reader gets the Cyrillic part of the password intact.
        const QByteArray settings = "[Server]\r\nConnection=" + QByteArray(QStringEncoder("windows-1251").encode(stored)) + "\r\n";
        tables->folder().writeSettings(settings);
        window = std::make_unique<MainWindow>(tables->places(), boxes, clock);
        // The box is counted before show(): the refusal comes while the window is being
        // constructed.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().kind, ScriptedMessageBoxes::Kind::Error);
        const QString text = boxes.shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Строка подключения к серверу базы данных")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("«Настройки»")), qPrintable(text));
        verifySecretKept();
        // As if no table could be opened: the steps after connecting are skipped, the window opens.
        QCOMPARE(window->startUpStepsDone(), 5);
        QVERIFY(!window->database().isConnected());
        QVERIFY(!window->stockLists().list.isOpen());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->pageControl()->setCurrentIndex(3);
        // The refused string is kept out of the field, and the placeholder has to say something in
        // its place without the password.
        QVERIFY(field()->text().isEmpty());
        QVERIFY(!field()->placeholderText().contains(secret));
        QVERIFY(!field()->placeholderText().isEmpty());
        // Closed untouched, the file keeps the string as it was.
        closeWindowOnly();
        QCOMPARE(boxes.shown.size(), 1);
        // The field is empty here although a string is stored, so closing must tell "left alone"
        // from "emptied", which would write an empty value. Only the start is compared, because
        // closing may add other sections after it.
        QVERIFY(storedBytes().startsWith(settings));
    }
};

// The tests need widgets, so this main creates a QApplication. The .moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ServerSettingsTest)
#include "tst_serversettings.moc"
