// Feeds arbitrary bytes to the settings reader as the settings file: every key the program reads
// is read in its value form, the layout block is read and, when readable, written and read again,
// and the changes a save makes are made and read back. Anything that crashes, leaks, runs past
// memory or breaks a round trip is a fault.
#include "settings/IniFile.h"
#include "settings/LayoutBlock.h"
#include "settings/StoredValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

const QString section = QStringLiteral("TForm1");

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readEveryKey(const IniFile &ini)
{
    bool truth = false;
    int whole = 0;
    for (int number = 1; number <= 17; ++number)
        StoredValues::readTruth(ini.readString(section, QStringLiteral("CheckBox%1_Checked").arg(number)), &truth);
    for (int number = 1; number <= 3; ++number)
        StoredValues::readWholeNumber(ini.readString(section, QStringLiteral("RxSpinEdit%1_Value").arg(number)), 0, 730, &whole);
    for (const char *key : {"FormVersion", "ShowCmd", "PixelsPerInch", "Flags"})
        StoredValues::readWholeNumber(ini.readString(section, QString::fromLatin1(key)), INT_MIN, INT_MAX, &whole);
    for (const char *key : {"NormPos", "MinMaxPos", "NormPos(1024x768)"})
        check(StoredValues::readNumbers(ini.readString(section, QString::fromLatin1(key)), {1, 2, 3, 4}).size() == 4);
    ini.readString(section, QStringLiteral("FilenameEdit1_FileName"));
    ini.readString(section, QStringLiteral("ActiveControl"));
}

// The block's lines read in one pass, checked against reading them key by key.
QStringList blockLines(const IniFile &ini)
{
    QStringList lines;
    for (int number = 0; ini.contains(section, QStringLiteral("Line%1").arg(number)); ++number)
        lines << ini.readString(section, QStringLiteral("Line%1").arg(number));
    check(ini.numberedStrings(section, QStringLiteral("Line")) == lines);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini = IniFile::parse(bytes);
    readEveryKey(ini);

    if (const std::optional<LayoutBlock> block = LayoutBlock::fromLines(blockLines(ini))) {
        const QStringList written = block->toLines(QStringLiteral("TForm1"));
        const std::optional<LayoutBlock> again = LayoutBlock::fromLines(written);
        check(again.has_value());
        check(again->toLines(QStringLiteral("TForm1")) == written);
    }

    // A save: values set in place or added, a stale line removed, the file written and read back.
    ini.setValue(section, QStringLiteral("FormVersion"), QStringLiteral("0"));
    ini.setValue(section, QStringLiteral("FilenameEdit1_FileName"), StoredValues::text(QStringLiteral("\"/a b/ZarvoBase.DB\"")));
    ini.setValue(section, QStringLiteral("ActiveControl"), QStringLiteral("Müller"));
    ini.setNumberedValues(section, QStringLiteral("Line"), {QStringLiteral("'  object TForm1'"), QStringLiteral("'end'")});
    const QByteArray saved = ini.toBytes();
    const IniFile reread = IniFile::parse(saved);
    check(reread.readString(section, QStringLiteral("FormVersion")) == QStringLiteral("0"));
    check(reread.readString(section, QStringLiteral("FilenameEdit1_FileName")) == QStringLiteral("\"/a b/ZarvoBase.DB\""));
    check(reread.readString(section, QStringLiteral("ActiveControl")) == QStringLiteral("Müller"));
    check(reread.numberedStrings(section, QStringLiteral("Line"))
          == QStringList({QStringLiteral("  object TForm1"), QStringLiteral("end")}));
    // Once written, a file is written the same way again: no character was replaced.
    check(reread.toBytes() == saved);
    return 0;
}
