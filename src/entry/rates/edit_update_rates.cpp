/*
 * Lets a clerk copy one stored rate set into a pending table, correct it in a grid and write it
 * back. StoredRateSets does the copying, writing and clearing, while the dialog decides when each
 * is allowed and reports the outcome. Two values steer this: the pending count, which blocks a
 * second copy while rows are waiting, and RatesEdited, which enables Update and feeds the status
 * label and the warning before Clear. Closing does not write the set back, so rows left pending
 * are found and counted again at the next showing.
 */
#include "entry/rates/edit_update_rates.h"

#include "data/data_module.h"
#include "data/guarded_save.h"
#include "data/zyn_alias.h"
#include "entry/rates/edit_rates.h"
#include "entry/rates/stored_rate_sets.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/message_service.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

}  // namespace

TeditUpdateRates::TeditUpdateRates(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("editUpdateRates"));
    setWindowTitle(QStringLiteral("Edit Updated Rates"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* panes = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    taxSetList = new QListWidget(this);
    taxSetList->setObjectName(QStringLiteral("taxSetList"));
    editSetBtn = ui::plainButton(this, QStringLiteral("editSetBtn"), QStringLiteral("&Edit Set"));
    auto* note = new QPlainTextEdit(this);
    note->setReadOnly(true);
    note->setPlainText(QStringLiteral("Scroll through the list and double-click the set to edit, or highlight it "
                                      "and click the \"Edit Set\" button."));
    left->addWidget(taxSetList);
    left->addWidget(editSetBtn);
    left->addWidget(note);
    auto* right = new QVBoxLayout;
    editTaxRateGrid = new ui::DatasetGrid(this);
    editTaxRateGrid->setObjectName(QStringLiteral("editTaxRateGrid"));
    right->addWidget(editTaxRateGrid);
    auto* labels = new QHBoxLayout;
    labels->addWidget(new QLabel(QStringLiteral("Current Tax Rate Set:"), this));
    rateLabel = new QLabel(this);
    rateLabel->setObjectName(QStringLiteral("rateLabel"));
    labels->addWidget(rateLabel);
    labels->addWidget(new QLabel(QStringLiteral("Current Tax Rate Status:"), this));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    labels->addWidget(statusLabel);
    right->addLayout(labels);
    auto* buttons = new QHBoxLayout;
    clearBtn = ui::plainButton(this, QStringLiteral("clearBtn"), QStringLiteral("C&lear"));
    updateBtn = ui::plainButton(this, QStringLiteral("updateBtn"), QStringLiteral("&Update"));
    closeBtn = ui::plainButton(this, QStringLiteral("closeBtn"), QStringLiteral("&Close"));
    closeBtn->setToolTip(QStringLiteral("Return to main menu"));
    for (QPushButton* b : {clearBtn, updateBtn, closeBtn})
        buttons->addWidget(b);
    right->addLayout(buttons);
    panes->addLayout(left);
    panes->addLayout(right);
    layout->addLayout(panes);
    EditUpdateRatesStatusBar = new QStatusBar(this);
    EditUpdateRatesStatusBar->setObjectName(QStringLiteral("EditUpdateRatesStatusBar"));
    layout->addWidget(EditUpdateRatesStatusBar);

    connect(editSetBtn, &QPushButton::clicked, this, &TeditUpdateRates::editSetBtnClick);
    // A double-click does the same as the button. The slot ignores the clicked item and reads the
    // list's current one.
    connect(taxSetList, &QListWidget::itemDoubleClicked, this, &TeditUpdateRates::editSetBtnClick);
    connect(updateBtn, &QPushButton::clicked, this, &TeditUpdateRates::updateBtnClick);
    connect(clearBtn, &QPushButton::clicked, this, &TeditUpdateRates::clearBtnClick);
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Key releases in the grid go to the grid and not to this dialog, so a filter is needed to
    // refresh the status label after typing.
    editTaxRateGrid->installEventFilter(this);
    ui::actOnOwnKeyReleases(*this);
}

// Defined here, where StoredRateSets is a complete type. The header only declares that class, and
// unique_ptr cannot delete an incomplete type.
TeditUpdateRates::~TeditUpdateRates() = default;

// The first call looks up the database through the session, so it must not come before the alias
// can be resolved. The object is then kept for the dialog's whole life, across several showings.
StoredRateSets& TeditUpdateRates::sets() {
    if (!m_sets)
        m_sets = std::make_unique<StoredRateSets>(db::defaultSession().database(data::zynAlias()));
    return *m_sets;
}

// A cell being edited has its own editor widget inside the grid, so focus on a descendant counts
// as well as focus on the grid itself.
bool TeditUpdateRates::rateGridIsActiveControl() const {
    const QWidget* focus = focusWidget();
    return focus && (focus == editTaxRateGrid || editTaxRateGrid->isAncestorOf(focus));
}

// The list is cleared first because this also runs as the refresh callback, and a second run would
// otherwise double the lines. The set number travels in UserRole, so editSetBtnClick() never has
// to parse it out of the text.
void TeditUpdateRates::fillSetList() {
    taxSetList->clear();
    for (const StoredRateSets::Entry& e : sets().entries()) {
        auto* item = new QListWidgetItem(e.text, taxSetList);
        item->setData(Qt::UserRole, e.setNo);
    }
    ui::showLinesWhole(*taxSetList);
}

// Moves to the first pending row and has the grid read everything again, as is needed after
// StoredRateSets has changed the rows behind the grid. With the table closed it does nothing.
void TeditUpdateRates::reloadGrid() {
    db::Table& pending = dm().EditTaxRateTable;
    if (!pending.active())
        return;
    pending.first();
    if (editTaxRateGrid->datasetModel())
        editTaxRateGrid->datasetModel()->reload();
}

void TeditUpdateRates::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Guards against repeated show events during one showing. done() resets the flag, so the next
    // showing prepares everything afresh.
    if (m_prepared)
        return;
    m_prepared = true;
    data::TzynDataModule& m = dm();
    if (!m.EditTaxRateTable.active())
        m.EditTaxRateTable.open();
    ui::keepChoicesCaughtUp(taxSetList, [this] { fillSetList(); });
    sets().start();
    sets().followShownRows(m.EditTaxRateTable);
    // Counted after start(), so that a set left pending earlier is recognised. With 12 rows
    // waiting the count is 12, the label shows the set number of the first row, and Edit Set is
    // refused until they are cleared.
    EditUpdateRatesPendingCount = sets().pendingCount();
    rateLabel->hide();
    // Whether the waiting rows were already modified comes from StoredRateSets and not from this
    // dialog's memory, since the edit may date from an earlier showing.
    RatesEdited = sets().statusModified();
    EditUpdateRatesModifiedWarning = RatesEdited;
    showStatus();
    if (EditUpdateRatesPendingCount > 0) {
        m.EditTaxRateTable.first();
        rateLabel->setText(m.EditTaxRateTable.field(QStringLiteral("TaxRateSetNo")).asString());
        rateLabel->show();
    }
    editTaxRateGrid->setDataset(&m.EditTaxRateTable,
                                {{QStringLiteral("stateid"), QStringLiteral("State")},
                                 {QStringLiteral("TaxYear"), QStringLiteral("Year")},
                                 {QStringLiteral("TaxQuarter"), QStringLiteral("Quarter")},
                                 {QStringLiteral("EffectiveDate"), QStringLiteral("Effective Date")},
                                 {QStringLiteral("TaxRate"), QStringLiteral("Rate")},
                                 {QStringLiteral("WeightDistanceTaxRate"), QStringLiteral("WDT /Fleet")},
                                 {QStringLiteral("FuelSurchargeRate"), QStringLiteral("Surcharge")}});
    editTaxRateGrid->setEditable(true);
    guardRateRows(*editTaxRateGrid);
    // An edit typed into the grid counts however the focus stands.
    // (A cell opened for typing reads its row again: that alone is no edit.)
    connect(editTaxRateGrid->datasetModel(), &QAbstractItemModel::dataChanged, this, [this] {
        if (dm().EditTaxRateTable.modified())
            RatesEdited = true;
    });
}

// Besides painting the label, this copies RatesEdited into EditUpdateRatesModifiedWarning, the
// flag clearBtnClick() looks at before it asks for confirmation.
void TeditUpdateRates::showStatus() {
    statusLabel->setText(RatesEdited ? QStringLiteral("Modified") : QStringLiteral("Unmodified"));
    statusLabel->setStyleSheet(RatesEdited ? QStringLiteral("color: red") : QStringLiteral("color: black"));
    statusLabel->show();
    EditUpdateRatesModifiedWarning = RatesEdited;
}

void TeditUpdateRates::editSetBtnClick() {
    // Only one set can be pending at a time. Copying another over it would mix or lose
    // corrections, so the clerk is sent to the grid instead.
    if (EditUpdateRatesPendingCount >= 1) {
        ui::showInformation(StoredRateSets::pendingExistsText());
        editTaxRateGrid->setFocus();
        return;
    }
    QListWidgetItem* item = taxSetList->currentItem();
    if (!item) {
        ui::showInformation(StoredRateSets::noChoiceText());
        return;
    }
    const int setNo = item->data(Qt::UserRole).toInt();
    try {
        // If the copy throws, the assignment does not happen and the count keeps its old value, so
        // the clerk can choose again.
        EditUpdateRatesPendingCount = sets().copySet(setNo);
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return;
    }
    reloadGrid();
    rateLabel->setText(QString::number(setNo));
    rateLabel->show();
    editTaxRateGrid->setFocus();
}

// Writes the corrected rates back to their stored records. With nothing edited it returns
// silently. The pending count is left alone, so the rows have to be cleared before another set can
// be chosen.
void TeditUpdateRates::updateBtnClick() {
    if (!RatesEdited)
        return;
    // A rate still being typed has to reach the pending table first, or the write would miss it.
    // If it cannot be sent, nothing is written.
    if (!sendTypedRate(*editTaxRateGrid, dm().EditTaxRateTable))
        return;
    try {
        sets().setConflictWords(data::FieldWords(ui::gridFields(*editTaxRateGrid)));
        // On false or an error RatesEdited stays true, so Update can be pressed again. The flag
        // drops only after a completed write.
        if (!sets().writeBack()) {
            reloadGrid();  // told: the other user's rates wherever the clerk had not changed them
            return;
        }
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return;
    }
    RatesEdited = false;
    showStatus();
}

void TeditUpdateRates::clearBtnClick() {
    if (EditUpdateRatesPendingCount <= 0) {
        ui::showInformation(StoredRateSets::nothingToClearText());
        return;
    }
    // The question is asked only when there are modifications to lose, and any answer but Yes
    // keeps the rows.
    if (EditUpdateRatesModifiedWarning &&
        ui::showWarning(StoredRateSets::clearWarningText(), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    db::Table& pending = dm().EditTaxRateTable;
    // A row still open for editing is abandoned rather than posted, since the pending rows are
    // about to go.
    if (pending.active() && pending.state() != db::Dataset::State::Browse)
        pending.cancel();
    try {
        sets().setConflictWords(data::FieldWords(ui::gridFields(*editTaxRateGrid)));
        if (!sets().clear()) {
            // The clear did not go through, so the count is read again instead of being set to
            // zero. It must match the rows still there, because both Edit Set and Clear depend on
            // it.
            EditUpdateRatesPendingCount = sets().pendingCount();  // told: the rows as stored
            reloadGrid();
            return;
        }
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return;
    }
    EditUpdateRatesPendingCount = 0;
    reloadGrid();
}

bool TeditUpdateRates::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editTaxRateGrid && event->type() == QEvent::KeyRelease)
        showStatus();
    // The filter only observes. The event is passed on, so the grid still handles the key itself.
    return QDialog::eventFilter(watched, event);
}

void TeditUpdateRates::keyReleaseEvent(QKeyEvent* event) {
    // Only a plain Esc closes; with a modifier held, the key goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        closeBtn->click();
    else
        QDialog::keyReleaseEvent(event);
}

// The close buttons and Esc arrive here through reject(). An instance that was never shown skips
// the block and touches no table.
void TeditUpdateRates::done(int result) {
    if (m_prepared) {
        db::Table& pending = dm().EditTaxRateTable;
        // A typed rate another program's change kept back stays shown, for
        // the clerk to close again (and keep it) or look first.
        if (!sendTypedRate(*editTaxRateGrid, pending) && pending.state() != db::Dataset::State::Browse)
            return;
        // The grid is detached before the filter is lifted, so it does not show the unfiltered
        // rows on the way out. The table itself stays open.
        editTaxRateGrid->setDataset(nullptr);
        if (pending.active())
            dm().SetDSFilter(pending, QString(), false);
        m_prepared = false;
    }
    QDialog::done(result);
}

}  // namespace ledgrix::entry
