/*
 * Lets the user pick an existing file by dialog or by drop and keeps its path for display and
 * storage. Both ways end in choose(), which checks the path, remembers its folder, passes the name
 * to setFileName() and then emits fileChosen(). Calling setFileName() directly changes only the
 * name: the folder stays and no signal is sent.
 */
#include "gui/settings/FilenameEdit.h"

#include "gui/widgets/HintButton.h"
#include "gui/widgets/MessageBoxes.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

FilenameEdit::FilenameEdit(QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)),
      m_browse(makeHintButton(QStringLiteral("FilenameEditBrowse"), tr("Выбрать файл базы данных"),
                              style()->standardIcon(QStyle::SP_DirOpenIcon), this))
{
    m_field->setReadOnly(true);
    m_field->setAcceptDrops(false); // a drop onto the field is the picker's
    setAcceptDrops(true);
    connect(m_browse, &QToolButton::clicked, this, &FilenameEdit::browse);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_browse);
    // Focus given to the picker lands in the field, so whoever tests if the picker can take focus
    // has to follow the proxy, as FormStorage::restoreFocus() does.
    setFocusProxy(m_field);
}

void FilenameEdit::setFilter(const QString &description, const QString &pattern)
{
    m_filterDescription = description;
    m_filterPattern = pattern;
}

// Refuses control characters only: a name with a tab fails, one with a blank passes. An empty path
// passes too, so setFileName() can clear the field.
bool FilenameEdit::isValidFileName(const QString &path)
{
    for (const QChar character : path) {
        if (character.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void FilenameEdit::setFileName(const QString &path)
{
    if (!isValidFileName(path))
        return;
    m_fileName = path;
    m_field->setText(path.contains(QLatin1Char(' ')) ? QLatin1Char('"') + path + QLatin1Char('"') : path);
    // setText() leaves the cursor at the end, which would show only the tail of a long path.
    m_field->setCursorPosition(0);
}

void FilenameEdit::browse()
{
    QFileDialog dialog(this, tr("Путь до базы данных"), m_initialDir);
    dialog.setObjectName(QStringLiteral("FilenameEdit1Dialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The description is shown; the pattern in the last parentheses decides which files are listed.
    if (!m_filterPattern.isEmpty())
        dialog.setNameFilter(m_filterDescription + QStringLiteral(" (") + m_filterPattern + QLatin1Char(')'));
    // Completes a name typed without an extension.
    dialog.setDefaultSuffix(m_defaultExtension);
    // Cancelling leaves the name and the folder as they were.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        choose(dialog.selectedFiles().constFirst());
}

bool FilenameEdit::choose(const QString &path)
{
    const QFileInfo file(path);
    // A relative path is made absolute against the current directory before it is checked and
    // kept.
    const QString fullPath = QDir::toNativeSeparators(file.absoluteFilePath());
    // Any character is kept: the settings file is written in UTF-8 when Windows-1251 lacks one.
    if (!isValidFileName(fullPath)) {
        if (m_boxes)
            m_boxes->inform(tr("Путь «%1» нельзя сохранить в настройках программы: в нём есть управляющие знаки. Выберите "
                               "файл в папке с другим именем.")
                                .arg(fullPath));
        // Nothing has been assigned yet, so a refused file leaves the earlier name and folder in
        // place.
        return false;
    }
    QString folder = file.absolutePath();
    // The folder of "/data/a.db" is "/data" and gains a separator; that of "/a.db" is "/", which
    // already ends with one.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_initialDir = QDir::toNativeSeparators(folder);
    setFileName(fullPath);
    // Sent last, so a receiver that asks the picker finds the new name and folder.
    emit fileChosen(fullPath);
    return true;
}

// Gives the path of the first dropped item, or an empty text when that is a folder, a remote
// address or no file at all. Further items are ignored.
QString FilenameEdit::droppedFile(const QDropEvent &event)
{
    const QMimeData *data = event.mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
        return {};
    return url.toLocalFile();
}

void FilenameEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(*event).isEmpty())
        event->acceptProposedAction();
}

void FilenameEdit::dropEvent(QDropEvent *event)
{
    // Looked up again, because the file can vanish between entering the picker and being dropped.
    const QString path = droppedFile(*event);
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    choose(path);
}
