/*
 * Asks for a text and a case setting and emits findNextRequested() for each press of the find
 * button, staying open between searches. The receiver reports a failed search through
 * setNotFound(); changing the text or the case setting clears that message, as it no longer fits
 * the question. present() serves both to open the dialog and to bring it back.
 */
#include "gui/widgets/GridFindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GridFindDialog::GridFindDialog(QWidget *parent)
    : QDialog(parent), m_text(new QLineEdit(this)), m_matchCase(new QCheckBox(QStringLiteral("С учётом &регистра"), this)),
      m_message(new QLabel(this)), m_findNext(new QPushButton(QStringLiteral("&Найти далее"), this))
{
    setWindowTitle(QStringLiteral("Найти"));
    setObjectName(QStringLiteral("findDialog"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_matchCase->setObjectName(QStringLiteral("findMatchCase"));
    m_message->setObjectName(QStringLiteral("findMessage"));
    m_findNext->setObjectName(QStringLiteral("findNext"));

    auto *textLabel = new QLabel(QStringLiteral("&Текст:"), this);
    // The buddy lets the label's shortcut letter move the focus to the text field.
    textLabel->setBuddy(m_text);
    auto *fields = new QFormLayout;
    fields->addRow(textLabel, m_text);
    fields->addRow(m_matchCase);
    fields->addRow(m_message);

    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("findClose"));
    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(m_findNext, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    // As the default button it answers Enter in the text field. It starts disabled because the
    // field starts empty, and the handler below enables it, so a click cannot ask for an empty
    // text.
    m_findNext->setDefault(true);
    m_findNext->setEnabled(false);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(buttons);

    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_findNext->setEnabled(!text.isEmpty());
        setNotFound(false);
    });
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { setNotFound(false); });
    connect(m_findNext, &QPushButton::clicked, this, [this] { emit findNextRequested(text(), caseSensitivity()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

QString GridFindDialog::text() const
{
    return m_text->text();
}

Qt::CaseSensitivity GridFindDialog::caseSensitivity() const
{
    return m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void GridFindDialog::setNotFound(bool notFound)
{
    // A message inside the dialog rather than a message box: searching again stays one keypress away.
    m_message->setText(notFound ? QStringLiteral("Текст не найден") : QString());
}

void GridFindDialog::present()
{
    // This also works on a dialog that is already open behind other windows. The old text stays
    // selected, so typing replaces it and Enter searches for it again.
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    m_text->selectAll();
}
