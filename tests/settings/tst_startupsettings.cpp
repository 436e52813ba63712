/*
 * Checks what the start-up code takes from a settings file written by another program, damaged, or
 * pointing to files that are gone. Each case makes an IniFile from bytes and hands it to
 * readBackupSettings or readDatabaseLocation, then compares the resulting values with the stored
 * ones or with the defaults. The location cases also need a program folder, because the default
 * paths come from its Places.
 */
#include "TestProgramFolder.h"
#include "settings/IniFile.h"
#include "settings/StartUpSettings.h"

#include <QStringEncoder>
#include <QtTest>

namespace {
QByteArray windows1251(const QString &text)
{
    // encode returns a proxy that refers to the encoder and does its work when converted to
    // QByteArray. The conversion happens at the return, while the local encoder still exists.
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}
} // namespace

class StartUpSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void readsCrlfWindows1251FromAnotherProgram()
    {
        // The key under [Other] comes first and must not be taken for the one in [TForm1]. The
        // backslash that ends the folder line is part of the value and does not join the next line
        // to it.
        const QString text = QStringLiteral("[Other]\r\nFilenameEdit1_FileName=wrong\r\n"
                                            "[TForm1]\r\nFormVersion=0\r\n"
                                            "FilenameEdit1_InitialDir=D:\\Склад\\Данные\\\r\n"
                                            "FilenameEdit1_FileName=\"D:\\Склад\\Данные\\ZarvoBase.DB\"\r\n"
                                            "RxSpinEdit2_Value=12\r\nCheckBox9_Checked=false\r\n");
        const IniFile ini = IniFile::parse(windows1251(text));
        QCOMPARE(ini.readString(QStringLiteral("TForm1"), QStringLiteral("FilenameEdit1_InitialDir")),
                 QStringLiteral("D:\\Склад\\Данные\\"));
        // One pair of enclosing quotes is taken off.
        QCOMPARE(ini.readString(QStringLiteral("TForm1"), QStringLiteral("FilenameEdit1_FileName")),
                 QStringLiteral("D:\\Склад\\Данные\\ZarvoBase.DB"));
        const BackupSettings backup = readBackupSettings(ini);
        QCOMPARE(backup.age, 12);
        QCOMPARE(backup.enabled, false);
    }

    // An age of 5 and enabled set to true are the values expected wherever the bytes give nothing
    // usable.
    void garbageIsReadForWhatItHolds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("enabled");
        QByteArray binary;
        // 37 is odd, so every 256 steps pass through each byte value once. The 4096 bytes
        // therefore hold NULs, line ends, brackets and equals signs 16 times over.
        for (int i = 0; i < 4096; ++i)
            binary.append(char(i * 37 % 256));
        QTest::newRow("binary bytes") << binary << 5 << true;
        QTest::newRow("binary around good lines") << (binary + "\n[TForm1]\nRxSpinEdit2_Value=7\n" + binary) << 7 << true;
        QTest::newRow("very long line") << ("[TForm1]\nX=" + QByteArray(2'000'000, 'x') + "\nCheckBox9_Checked=False\n") << 5
                                        << false;
        QTest::newRow("section missing") << QByteArray("RxSpinEdit2_Value=9\nCheckBox9_Checked=False\n") << 5 << true;
        QTest::newRow("key twice: the first counts")
            << QByteArray("[TForm1]\nRxSpinEdit2_Value=3\nRxSpinEdit2_Value=4\n") << 3 << true;
        // Yes is not one of the accepted words, so enabled keeps its default of true, just as the
        // age keeps 5.
        QTest::newRow("text where a number belongs")
            << QByteArray("[TForm1]\nRxSpinEdit2_Value=пять\nCheckBox9_Checked=Yes\n") << 5 << true;
        // Section and key are in lower case and must still be found; 999 is then lowered to the
        // upper limit of 360.
        QTest::newRow("out of range is brought into range") << QByteArray("[tform1]\nrxspinedit2_value=999\n") << 360 << true;
        QTest::newRow("no line end, NUL bytes") << QByteArray("[TForm1]\nRxSpinEdit2_Value=0\0\0", 28) << 0 << true;
    }
    void garbageIsReadForWhatItHolds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, age);
        QFETCH(bool, enabled);
        const BackupSettings backup = readBackupSettings(IniFile::parse(bytes));
        QCOMPARE(backup.age, age);
        QCOMPARE(backup.enabled, enabled);
    }

    void locationFallsBackWhenTheStoredFileIsMissing()
    {
        TestProgramFolder folder;
        const Places places = folder.places();
        const IniFile missing =
            IniFile::parse("[TForm1]\nFilenameEdit1_InitialDir=/nowhere/\nFilenameEdit1_FileName=/nowhere/ZarvoBase.DB\n");
        DatabaseLocation location = readDatabaseLocation(missing, places);
        QCOMPARE(location.folder, places.dataFolder());
        QCOMPARE(location.stockTablePath, places.defaultStockTablePath());
        QVERIFY(location.usesDefault);

        // Loading a file that does not exist is expected to give settings without entries, not a
        // failure, and so leads to the defaults.
        location = readDatabaseLocation(IniFile::load(folder.path() + QStringLiteral("/none.ini")), places);
        QVERIFY(location.usesDefault);

        // The stored file exists this time, so the stored folder is used as it stands, even though
        // it is not the folder that holds the file.
        const QByteArray existing = "[TForm1]\nFilenameEdit1_InitialDir=/elsewhere/\nFilenameEdit1_FileName="
                                    + places.defaultStockTablePath().toUtf8() + "\n";
        location = readDatabaseLocation(IniFile::parse(existing), places);
        QVERIFY(!location.usesDefault);
        QCOMPARE(location.folder, QStringLiteral("/elsewhere/"));

        // A stored file with no stored folder, or a folder of blanks: no stored location either.
        for (const QByteArray &folderLine :
             {QByteArray(), QByteArray("FilenameEdit1_InitialDir=\n"), QByteArray("FilenameEdit1_InitialDir=  \n")}) {
            // The stored file exists in all three rounds, so it is the folder alone that causes
            // the fall back to the default location.
            location = readDatabaseLocation(IniFile::parse("[TForm1]\n" + folderLine + "FilenameEdit1_FileName="
                                                           + places.defaultStockTablePath().toUtf8() + "\n"),
                                            places);
            QVERIFY(location.usesDefault);
            QCOMPARE(location.folder, places.dataFolder());
        }
    }
};

QTEST_MAIN(StartUpSettingsTest)
#include "tst_startupsettings.moc"
