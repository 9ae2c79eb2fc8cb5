/*
 * Shows three linked grids (jurisdictions, tractors and the rates of the current jurisdiction) and
 * lets the user add, edit or delete a rate. The first show filters the shared tables, notes their
 * index names and binds the grids. Adding and editing both go through one modal rate dialog, after
 * which the rate grid is read again, while deleting is done here on the current rate row. The
 * tables belong to the data module and not to the dialog, so done() must undo the filters and the
 * index change on the way out.
 */
#include "entry/rates/edit_truck_rates.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/guarded_save.h"
#include "data/utility_proc.h"
#include "entry/rates/truck_rate_edit.h"
#include "entry/rates/truck_rate_editor.h"
#include "platform/db/session.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/message_service.h"
#include "platform/ui/status_bar_target.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

}  // namespace

// Only widgets and connections are made here. No table is touched before the first showEvent, so
// an instance can be built while the tables are still closed.
TEditTruckRates::TEditTruckRates(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditTruckRates"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("Edit Truck Weights and Rates"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    StateGrid = new ui::DatasetGrid(this);
    StateGrid->setObjectName(QStringLiteral("StateGrid"));
    TruckGrid = new ui::DatasetGrid(this);
    TruckGrid->setObjectName(QStringLiteral("TruckGrid"));
    top->addWidget(StateGrid);
    top->addWidget(TruckGrid);
    layout->addLayout(top);
    scrollRateGrid = new ui::DatasetGrid(this);
    scrollRateGrid->setObjectName(QStringLiteral("scrollRateGrid"));
    layout->addWidget(scrollRateGrid);
    auto* buttons = new QHBoxLayout;
    AddBtn = ui::plainButton(this, QStringLiteral("AddBtn"), QStringLiteral("&Add"));
    EditBtn = ui::plainButton(this, QStringLiteral("EditBtn"), QStringLiteral("&Edit"));
    DelBtn = ui::plainButton(this, QStringLiteral("DelBtn"), QStringLiteral("&Del"));
    SaveBtn = ui::plainButton(this, QStringLiteral("SaveBtn"), QStringLiteral("&Save"));
    closeBtn = ui::plainButton(this, QStringLiteral("closeBtn"), QStringLiteral("&Close"));
    for (QPushButton* b : {AddBtn, EditBtn, DelBtn, SaveBtn, closeBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    EditTruckRatesStatusBar = new QStatusBar(this);
    EditTruckRatesStatusBar->setObjectName(QStringLiteral("EditTruckRatesStatusBar"));
    layout->addWidget(EditTruckRatesStatusBar);
    connect(AddBtn, &QPushButton::clicked, this, &TEditTruckRates::AddBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TEditTruckRates::EditBtnClick);
    connect(DelBtn, &QPushButton::clicked, this, &TEditTruckRates::DelBtnClick);
    connect(closeBtn, &QPushButton::clicked, this, &TEditTruckRates::closeBtnClick);
}

TEditTruckRates::~TEditTruckRates() = default;

// Filters the rates to the StateId of the current StateTable row. With the cursor on "TX", for
// example, only rates whose StateId equals "TX" stay in view. An empty StateTable has no row to
// read an id from, so "~" is used in its place. If either table is closed, nothing changes.
void TEditTruckRates::narrowRates() {
    data::TzynDataModule& m = dm();
    if (!m.StateTable.active() || !m.TruckRateTable.active())
        return;
    const db::Value id = m.StateTable.isEmpty() ? db::Value(QStringLiteral("~")) : m.StateTable.field(QStringLiteral("StateId")).value();
    m.SetDSFilter(m.TruckRateTable, db::Filter::equals(QStringLiteral("StateId"), id), true);
}

void TEditTruckRates::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can get more than one show event, for instance when its window is restored. A
    // second pass would save idxTaxRateSetNo as the index to go back to, and the earlier one would
    // be lost.
    if (m_prepared)
        return;
    m_prepared = true;
    data::TzynDataModule& m = dm();
    // The filter comes before first(), so that the cursor lands on a row with WDTFlag "T" and
    // narrowRates() below reads its id from a row the grid shows.
    m.SetDSFilter(m.StateTable, db::Filter::equals(QStringLiteral("WDTFlag"), db::Value(QStringLiteral("T"))), true);
    m_stateIndex = m.StateTable.indexName();
    m.StateTable.first();
    if (!m.TruckRateTable.active())
        m.TruckRateTable.open();
    // Read before the index is switched on the next line, because done() puts this name back.
    m_rateIndex = m.TruckRateTable.indexName();
    m.TruckRateTable.setIndexName(QStringLiteral("idxTaxRateSetNo"));
    // The scroll rule narrows the rates on every later move; this covers the first row.
    narrowRates();
    StateGrid->setDataset(&m.StateTable);
    // Unlike the rate table, the tractor table is not opened here. If it is closed, the tractor
    // grid stays without data.
    if (m.TruckTable.active())
        TruckGrid->setDataset(&m.TruckTable, {{QStringLiteral("TruckID"), QStringLiteral("Tractor ID")},
                                              {QStringLiteral("Make"), {}},
                                              {QStringLiteral("Model"), {}}});
    scrollRateGrid->setDataset(&m.TruckRateTable,
                               {{QStringLiteral("StateID"), {}}, {QStringLiteral("TruckID"), QStringLiteral("Tractor Id")},
                                {QStringLiteral("TaxYear"), {}}, {QStringLiteral("TaxQuarter"), {}},
                                {QStringLiteral("EffectiveDate"), {}}, {QStringLiteral("TaxRateLaden"), {}},
                                {QStringLiteral("WeightLaden"), {}}, {QStringLiteral("TaxRateSetNo"), {}},
                                {QStringLiteral("EffectiveDateEnd"), {}}, {QStringLiteral("TaxRateUnladen"), {}},
                                {QStringLiteral("WeightUnladen"), {}}, {QStringLiteral("TruckKey"), {}}});
}

// Runs the rate dialog for both buttons, with editing true for Edit and false for Add. It returns
// once the dialog is closed and deleted.
void TEditTruckRates::showRateDialog(bool editing) {
    EditMode = editing;
    auto* dialog = new TTruckRateEdit(editing, this);
    TruckRateEdit = dialog;
    // The rate dialog's bar shows the hints while it is open.
    ui::StatusBarTarget hints(dialog->TruckRateEditStatusBar);
    ui::StatusTarget* previous = data::UtilityProcForm().setHintStatusBar(&hints);
    ui::showModal(*dialog, [dialog] { return dialog->exec(); });
    // The hint target is a local object that writes to the dialog's own bar, so the previous
    // target has to be back before the dialog is deleted and this function returns.
    data::UtilityProcForm().setHintStatusBar(previous);
    TruckRateEdit = nullptr;
    delete dialog;
    // The rate grid reads its rows again however the dialog ended. The table may have been closed
    // meanwhile, and a grid without a dataset may have no model, so both are tested.
    if (dm().TruckRateTable.active())
        scrollRateGrid->datasetModel() ? scrollRateGrid->datasetModel()->reload() : void();
}

void TEditTruckRates::AddBtnClick() {
    ui::catchUpWithOthers();  // the new rate is for a jurisdiction as stored: the lists show what others added
    showRateDialog(false);
}

void TEditTruckRates::EditBtnClick() {
    ui::catchUpWithOthers();  // the dialog edits the rate as stored, the list beside it shows it so
    // Tested after the catch-up, so the answer rests on the rows as they stand now and the dialog
    // does not open without a current rate.
    if (dm().TruckRateTable.isEmpty()) {
        ui::showError(TruckRateEditor::noRowToEditText());
        return;
    }
    showRateDialog(true);
}

void TEditTruckRates::DelBtnClick() {
    db::Table& rates = dm().TruckRateTable;
    if (rates.isEmpty()) {
        ui::showError(TruckRateEditor::noRowToDeleteText());
        return;
    }
    scrollRateGrid->setFocus();
    // Any answer but Yes leaves the rate in place.
    if (ui::confirm(TruckRateEditor::deleteConfirmText()) != ui::Answer::Yes)
        return;
    try {
        // Changed by another program since it was shown: told, and the list
        // shows it as stored now, for Del again.
        data::GuardedSave(data::FieldWords(ui::gridFields(*scrollRateGrid))).remove(rates);
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

// reject() leads to done(), which does the rest of the restoring.
void TEditTruckRates::closeBtnClick() {
    dm().StateTable.setFiltered(false);
    reject();
}

// Esc takes the same path as the Close button. The key then still goes to the base class, which
// works because closing hides the dialog without destroying it here.
void TEditTruckRates::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_W)
        EditTruckRatesStatusBar->showMessage(objectName());
    else if (event->key() == Qt::Key_Escape)
        closeBtnClick();
    QDialog::keyReleaseEvent(event);
}

void TEditTruckRates::done(int result) {
    // The restoring runs once, and only if showEvent had prepared the tables. A dialog closed
    // without being shown has no saved index names, and writing those empty names back would
    // change the tables' order.
    if (!m_finished && m_prepared) {
        m_finished = true;
        data::TzynDataModule& m = dm();
        // The grids let go of their tables first, so they do not follow the filter and index
        // changes below or hold on to the rate table when it is closed.
        StateGrid->setDataset(nullptr);
        TruckGrid->setDataset(nullptr);
        scrollRateGrid->setDataset(nullptr);
        m.StateTable.setFiltered(false);
        if (m.TruckTable.active())
            m.SetDSFilter(m.TruckTable, QString(), false);
        if (m.StateTable.active())
            m.StateTable.setIndexName(m_stateIndex);
        if (m.TruckRateTable.active()) {
            m.SetDSFilter(m.TruckRateTable, QString(), false);
            m.TruckRateTable.setIndexName(m_rateIndex);
            data::DBTools().CloseTable(m.TruckRateTable);
        }
    }
    QDialog::done(result);
}

}  // namespace ledgrix::entry
