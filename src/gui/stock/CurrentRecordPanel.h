#pragma once

#include "stock/CurrentRecordRules.h"
#include "stock/InvoiceMode.h"
#include "stock/PanelValues.h"
#include "stock/StockRecord.h"

#include <QGroupBox>
#include <QVariant>

#include <optional>

class ComboTextEdit;
class MessageBoxes;
class NumberEdit;
class QToolButton;
class StockLists;
class TextEdit;

// The group box "Текущая запись": eight editors that show the stock list's current record (Query1).
// In the idle state SpeedButton6 writes the edited fields back to the stock table; in receipt and
// shipment mode the editors are the entry form of the pending invoice, whose add and remove
// buttons (SpeedButton8, SpeedButton7) live here but are handled by the pending invoice: the panel
// tells of their clicks and of leaving its number editors, and the pending invoice sets the mode.
class CurrentRecordPanel : public QGroupBox {
    Q_OBJECT
public:
    CurrentRecordPanel(StockLists &lists, MessageBoxes &boxes, QWidget *parent = nullptr);
    ~CurrentRecordPanel() override;

    // The invoice the editors serve, the idle state at creation. Each mode shows its buttons and
    // loads the stock list's current record. Idle: free entry (as setFreeEntry) with SpeedButton6
    // shown. Receipt: the quantity becomes editable, the rest stays as it was. Shipment: as
    // setShipmentLimits. The mode is kept before anything is loaded; a database error is thrown as a
    // Failure.
    void setInvoiceMode(InvoiceMode mode);
    InvoiceMode invoiceMode() const { return m_mode; }

    // What the editors hold, for a line of the pending invoice.
    PanelValues values() const;
    // Set by program, as when an emptied number editor is left.
    void setQuantity(double value);
    void setPrice(double value);

    ComboTextEdit *categoryEdit() const { return m_category; } // Name
    TextEdit *nameEdit() const { return m_name; }              // Grup, the name of the goods
    ComboTextEdit *sectionEdit() const { return m_section; }
    TextEdit *articleEdit() const { return m_article; }
    ComboTextEdit *makerEdit() const { return m_maker; }
    ComboTextEdit *countryEdit() const { return m_country; }
    NumberEdit *quantityEdit() const { return m_quantity; }
    NumberEdit *priceEdit() const { return m_price; }
    QToolButton *updateRecordButton() const { return m_update; }
    QToolButton *removeLineButton() const { return m_remove; }
    QToolButton *addLineButton() const { return m_add; }

    // The ID of the record the panel was last loaded from; empty when the list had none.
    const QVariant &loadedId() const { return m_loadedId; }
    // The texts and the price as the editors hold them.
    CurrentRecordRules::WriteBack edits() const;
    bool anyModified() const;

public slots:
    // Loads the stock list's current record; in shipment mode with its quantity limit. Called for
    // every click in the stock grid and the pending grid. A database error is thrown as a Failure.
    void loadCurrentRecord();
    // Free entry: texts and price editable, quantity read-only, 0 to 100000000.
    void setFreeEntry();
    // Shipment: texts read-only, quantity up to the stock list's current quantity.
    void setShipmentLimits();
    // Writes the edited texts and price back to the record the panel shows.
    void updateRecord();

signals:
    void addLineClicked();    // SpeedButton8
    void removeLineClicked(); // SpeedButton7
    // The quantity editor lost the focus, holding this text (as typed) under this maximum.
    void quantityExited(const QString &text, double maxValue);
    // The price editor lost the focus, holding this text (as typed).
    void priceExited(const QString &text);

private:
    void load(const std::optional<StockRecord> &stock);
    void applyQuantity(const CurrentRecordRules::QuantityLimits &limits);
    QToolButton *makeButton(const QString &name, const QString &hint, const QIcon &icon);

    StockLists &m_lists;
    MessageBoxes &m_boxes;
    InvoiceMode m_mode = InvoiceMode::Idle;
    QVariant m_loadedId;

    ComboTextEdit *m_category;
    TextEdit *m_name;
    ComboTextEdit *m_section;
    TextEdit *m_article;
    ComboTextEdit *m_maker;
    ComboTextEdit *m_country;
    NumberEdit *m_quantity;
    NumberEdit *m_price;
    QToolButton *m_update;
    QToolButton *m_remove;
    QToolButton *m_add;
};
