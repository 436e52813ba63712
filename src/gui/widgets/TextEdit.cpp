/*
 * Keeps single-line editors to text the tables can store and offers stored values in a drop-down.
 * Each edit goes through the validator, which remembers why it refused a text; the line edit then
 * undoes the edit and signals the rejection, and a queued call turns the remembered reason into
 * one message. The combo editor adds a completer over one column of a model, found by field name
 * and looked up again when the model's columns may have moved. Its button and keys both go through
 * showList(), while typing is left to the completer itself.
 */
#include "gui/widgets/TextEdit.h"

#include "gui/widgets/GridRoles.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/RecordSetModel.h"
#include "storage/Values.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QStyle>

// An accepted text leaves the last refusal as it was: the line edit may validate again before the
// queued explanation reads it. Length is tested first and counted in UTF-16 units, so a text
// breaking both rules is reported as too long, with no character named.
QValidator::State StoredTextValidator::validate(QString &input, int &) const
{
    if (input.size() > Values::maxTextLength) {
        m_refusal = Refusal::TooLong;
        m_character.clear();
        return Invalid;
    }
    if (!Values::fitsWindows1251(input)) {
        m_refusal = Refusal::Unrepresentable;
        m_character = firstUnrepresentable(input);
        return Invalid;
    }
    return Acceptable;
}

QString StoredTextValidator::firstUnrepresentable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate is taken together with the unit after it, so the message can show the
        // whole character and not half of one. In "a" followed by an emoji, i = 1 yields a piece
        // of length 2.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!Values::fitsWindows1251(character))
            return character;
        i += length - 1;
    }
    return {};
}

QString StoredTextValidator::message(Refusal refusal, const QString &character)
{
    switch (refusal) {
    case Refusal::TooLong: return tr("В поле помещается не более %1 знаков.").arg(Values::maxTextLength);
    case Refusal::Unrepresentable:
        return tr("Знак «%1» нельзя сохранить в таблице: его нет в кодировке Windows-1251.").arg(character);
    case Refusal::None: break;
    }
    return {};
}

TextEdit::TextEdit(MessageBoxes *boxes, QWidget *parent)
    : QLineEdit(parent), m_boxes(boxes), m_validator(new StoredTextValidator(this))
{
    setValidator(m_validator);
    connect(this, &QLineEdit::inputRejected, this, [this] {
        // The line edit also rejects input for reasons of its own, such as its maximum length;
        // while the validator has refused nothing, there is nothing to explain.
        if (m_validator->lastRefusal() == StoredTextValidator::Refusal::None || m_explanationPending)
            return;
        // The box is shown once the key press or paste has been handled, and once per burst.
        m_explanationPending = true;
        QMetaObject::invokeMethod(this, &TextEdit::explainRefusal, Qt::QueuedConnection);
    });
}

void TextEdit::explainRefusal()
{
    // Cleared before the early return and before the box opens, so a later refusal can queue its
    // own explanation.
    m_explanationPending = false;
    // A refused edit of the user's is undone; a text the program set is kept and only reported,
    // and it is not the user's doing.
    QString current = text();
    int position = 0;
    // A separate validator does this check, because running m_validator here could overwrite the
    // refusal about to be reported.
    if (StoredTextValidator().validate(current, position) == QValidator::Invalid)
        return;
    if (m_boxes)
        m_boxes->inform(StoredTextValidator::message(m_validator->lastRefusal(), m_validator->refusedCharacter()));
}

ComboTextEdit::ComboTextEdit(MessageBoxes *boxes, QWidget *parent) : TextEdit(boxes, parent), m_completer(new QCompleter(this))
{
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionRole(Qt::DisplayRole);
    m_completer->setMaxVisibleItems(12);
    setCompleter(m_completer);
    // Picking a value from the list is the user's change, though the line edit sets the text itself
    // (clearing the flag) in a handler it connects after this one; so the flag is set afterwards.
    const auto picked = [this](const QString &value) {
        // The value is captured by copy, as the call runs after the signal has returned; with the
        // completer as context, the call is dropped if the completer is gone by then.
        QMetaObject::invokeMethod(
            m_completer,
            [this, value] {
                // If the text has moved on since the pick, the flag belongs to the newer text and
                // is left alone.
                if (text() == value)
                    setModified(true);
            },
            Qt::QueuedConnection);
    };
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), m_completer, picked);
    connect(m_completer, qOverload<const QString &>(&QCompleter::highlighted), m_completer, picked);

    m_dropDown = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_dropDown->setText(tr("Показать список"));
    m_dropDown->setToolTip(tr("Показать список (Alt+Вниз)"));
    connect(m_dropDown, &QAction::triggered, this, &ComboTextEdit::showList);
}

void ComboTextEdit::setList(QAbstractItemModel *model, const QString &field)
{
    // Without this, a model no longer in use would go on triggering column lookups. A null model
    // is allowed and leaves the completer without a list.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_field = field;
    m_completer->setModel(model);
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &ComboTextEdit::findListColumn);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, &ComboTextEdit::findListColumn);
        connect(m_model, &QAbstractItemModel::columnsInserted, this, &ComboTextEdit::findListColumn);
    }
    findListColumn();
}

// The new model is a child of the editor and holds the record set by reference, so the record set
// must outlive the editor.
void ComboTextEdit::setList(RecordSet &recordSet, const QString &field)
{
    setList(new RecordSetModel(recordSet, this), field);
}

// The completer knows its column by number, which a reset or an inserted column can change, hence
// the lookup by header name. When no header matches, column 0 is used.
void ComboTextEdit::findListColumn()
{
    if (!m_model)
        return;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString name = m_model->headerData(column, Qt::Horizontal, GridRoles::FieldNameRole).toString();
        if (name.compare(m_field, Qt::CaseInsensitive) == 0) {
            m_completer->setCompletionColumn(column);
            return;
        }
    }
    m_completer->setCompletionColumn(0);
}

void ComboTextEdit::showList()
{
    if (isReadOnly() || !isEnabled())
        return;
    // Focus comes first because a line edit connects itself to its completer on gaining it; a
    // picked value would otherwise not reach the text.
    setFocus(Qt::OtherFocusReason);
    // An empty prefix matches every value, so the whole list appears whatever text is in the
    // editor.
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
}

void ComboTextEdit::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    // With the list already open, these keys go on to the base class instead of reopening it.
    if ((altDown || event->key() == Qt::Key_F4) && !(m_completer->popup() && m_completer->popup()->isVisible())) {
        showList();
        event->accept();
        return;
    }
    TextEdit::keyPressEvent(event);
}

void ComboTextEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ReadOnlyChange)
        m_dropDown->setEnabled(!isReadOnly());
    TextEdit::changeEvent(event);
}
