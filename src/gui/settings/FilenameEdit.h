#pragma once

#include <QString>
#include <QWidget>

class MessageBoxes;
class QLineEdit;
class QToolButton;

// The path picker: a field that cannot be typed into, showing a file's path, and a browse button
// that opens a file-open dialog. A file may also be dropped onto it from the desktop's file
// manager. Choosing a file either way sets the file name to the file's full path and the folder to
// the file's folder, with a separator at its end. A path that holds a blank is shown in double
// quotes; the file name is always the path without them.
class FilenameEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString initialDir READ initialDir WRITE setInitialDir)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
public:
    explicit FilenameEdit(QWidget *parent = nullptr);

    // Where refusals are explained; without boxes a refused file is refused silently.
    void setMessageBoxes(MessageBoxes *boxes) { m_boxes = boxes; }
    // The dialog's filter, as a description and the file names it lists.
    void setFilter(const QString &description, const QString &pattern);
    void setDefaultExtension(const QString &extension) { m_defaultExtension = extension; }

    const QString &initialDir() const { return m_initialDir; }
    void setInitialDir(const QString &folder) { m_initialDir = folder; }
    const QString &fileName() const { return m_fileName; }
    // A name that can be no file's name (one with control characters) is not applied.
    void setFileName(const QString &path);
    static bool isValidFileName(const QString &path);

    QLineEdit *field() const { return m_field; }
    QToolButton *browseButton() const { return m_browse; }

public slots:
    // Opens the file-open dialog at the folder; the file chosen must exist.
    void browse();
    // Takes a chosen file: its full path and its folder. A path with control characters, which
    // no file name of the settings file may hold, is refused with a message.
    bool choose(const QString &path);

signals:
    void fileChosen(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static QString droppedFile(const QDropEvent &event);

    MessageBoxes *m_boxes = nullptr;
    QLineEdit *m_field;
    QToolButton *m_browse;
    QString m_initialDir;
    QString m_fileName;
    QString m_filterDescription;
    QString m_filterPattern;
    QString m_defaultExtension;
};
