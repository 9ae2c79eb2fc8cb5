/*
 * Lets the clerk type pending tax rates into a grid, date them for a quarter and move them into
 * the rate table. The first showEvent opens the pending table, reads the temporary flag and
 * switches indexes; done takes that setup down again once. Set Dates, Update and Clear follow one
 * path: the row being typed is saved, a refusal stops the step, then PendingRateSet does the work
 * and the grid is read again. Saves from the buttons, from closing and from moves in the grid meet
 * in writeRateRow, so a conflict is handled in one place.
 */
#include "entry/rates/edit_rates.h"

#include "platform/db/dataset_editing.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/guarded_save.h"
#include "data/zyn_alias.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/field_text.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgrix::entry {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

constexpr int RateColumn = 4;  // "Rate", the first column the clerk types in

ledgrix::Date today() {
    const QDate d = QDate::currentDate();
    return ledgrix::Date::fromYmd(d.year(), d.month(), d.day());
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    QPushButton* b = ui::plainButton(parent, QString::fromLatin1(name), QString::fromLatin1(caption));
    ui::setHint(b, QString::fromLatin1(hint));
    return b;
}

}  // namespace

// Builds the controls and their connections without opening a table; the year list, the dates and
// the grid's columns wait for the first showEvent.
TEditRates::TEditRates(QWidget* owner)
    : QDialog(owner), m_rates(db::defaultSession().database(data::zynAlias())) {
    setObjectName(QStringLiteral("EditRates"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("Tax Rate Edit"));
    auto* layout = new QVBoxLayout(this);
    RateGrid = new ui::DatasetGrid(this);
    RateGrid->setObjectName(QStringLiteral("RateGrid"));
    layout->addWidget(RateGrid);

    auto* dates = new QGroupBox(QStringLiteral("Dates"), this);
    auto* form = new QFormLayout(dates);
    QuarterCombo = new QComboBox(dates);
    QuarterCombo->setObjectName(QStringLiteral("QuarterCombo"));
    // The text is "01" to "04", but the number itself is kept as item data, which chosenQuarter
    // reads. Index and quarter differ by one, as showEvent relies on.
    for (int q = 1; q <= 4; ++q)
        QuarterCombo->addItem(QStringLiteral("0%1").arg(q), q);
    YearCombo = new QComboBox(dates);
    YearCombo->setObjectName(QStringLiteral("YearCombo"));
    EffectiveDateEdit = new QLineEdit(dates);
    EffectiveDateEdit->setObjectName(QStringLiteral("EffectiveDateEdit"));
    cbTempRates = new QCheckBox(QStringLiteral("Temporary Rates"), dates);
    cbTempRates->setObjectName(QStringLiteral("cbTempRates"));
    setDateBtn = makeButton(dates, "setDateBtn", "Set Dates", "Click here to set the above dates in the temporary rate records");
    form->addRow(QStringLiteral("Tax &Quarter"), QuarterCombo);
    form->addRow(QStringLiteral("Tax &Year"), YearCombo);
    form->addRow(QStringLiteral("E&ffective Date"), EffectiveDateEdit);
    form->addRow(cbTempRates);
    form->addRow(setDateBtn);
    layout->addWidget(dates);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral(
        "Set the rates and the dates, enter the effective date and click the Update button to move these rates "
        "into the tax rate table."));
    layout->addWidget(Memo1);

    auto* buttons = new QHBoxLayout;
    updateBtn = makeButton(this, "updateBtn", "&Update",
                           "Click here to update the tax rate table with the values in this temporary rate table");
    BitBtn1 = makeButton(this, "BitBtn1", "&Clear", "Click here to clear the rates from this temporary table");
    closeBtn = makeButton(this, "closeBtn", "Cl&ose", "");  // Alt+C is "&Clear"
    for (QPushButton* b : {updateBtn, BitBtn1, closeBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    EditRatesStatusBar = new QStatusBar(this);
    EditRatesStatusBar->setObjectName(QStringLiteral("EditRatesStatusBar"));
    layout->addWidget(EditRatesStatusBar);

    connect(QuarterCombo, &QComboBox::currentIndexChanged, this, &TEditRates::QuarterOrYearChange);
    connect(YearCombo, &QComboBox::currentIndexChanged, this, &TEditRates::QuarterOrYearChange);
    // Listens to clicked, not toggled, so setChecked calls in showEvent and in the handlers do not
    // bring up the confirmation again.
    connect(cbTempRates, &QCheckBox::clicked, this, &TEditRates::cbTempRatesClick);
    connect(setDateBtn, &QPushButton::clicked, this, &TEditRates::setDateBtnClick);
    connect(updateBtn, &QPushButton::clicked, this, &TEditRates::updateBtnClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TEditRates::BitBtn1Click);
    // QDialog::reject ends in done, so the button gets the same save and cleanup as Escape.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TEditRates::~TEditRates() = default;

// Sets up the tables and the grid on the first show only. m_prepared also tells done that there is
// something to take down.
void TEditRates::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_prepared)
        return;
    m_prepared = true;
    data::TzynDataModule& m = dm();
    const ledgrix::Date now = today();
    const TaxQuarter target = m_rates.targetQuarter(now);
    // Keeps QuarterOrYearChange quiet while the boxes are filled: the first year added becomes
    // current at once and would otherwise put a date for the wrong year in the box.
    m_settingBox = true;
    QuarterCombo->setCurrentIndex(target.quarter - 1);
    for (int y : PendingRateSet::yearList(now.year(), target.year))
        YearCombo->addItem(QString::number(y), y);
    // Picks the sixth year when there are that many, otherwise the last: 8 entries give index 5, 4
    // entries give index 3, and an empty list gives -1, no choice.
    YearCombo->setCurrentIndex(YearCombo->count() > 5 ? 5 : YearCombo->count() - 1);
    m_settingBox = false;
    // Done by hand because the change handler was held back above.
    EffectiveDateEdit->setText(ui::longDate(PendingRateSet::quarterStart(target)));

    if (!m.EditTaxRateTable.active())
        m.EditTaxRateTable.open();
    m_rates.start();
    m_rates.followShownRows(m.EditTaxRateTable);
    // The flag outlives the dialog, so it is read from the set again here before the box and the
    // Update button are made to agree with it.
    EditRatesTemporary = m_rates.temporaryFlag();
    cbTempRates->setChecked(EditRatesTemporary);
    updateBtn->setEnabled(!EditRatesTemporary);
    m.EditTaxRateTable.setIndexName(QStringLiteral("idxSortOrder"));
    if (m.StateTaxRateTable.active()) {
        // The index in use is remembered before it is replaced; done puts it back.
        m_rateIndex = m.StateTaxRateTable.indexName();
        m.StateTaxRateTable.setIndexName(QStringLiteral("idxTaxRateSetNo"));
    }
    // The order of the columns matters: TaxRate must stay at index 4 to match RateColumn, and the
    // widths below go by position too.
    RateGrid->setDataset(&m.EditTaxRateTable,
                         {{QStringLiteral("StateId"), QStringLiteral("State")},
                          {QStringLiteral("TaxYear"), QStringLiteral("Year")},
                          {QStringLiteral("TaxQuarter"), QStringLiteral("Quarter")},
                          {QStringLiteral("EffectiveDate"), QStringLiteral("Effective Date")},
                          {QStringLiteral("TaxRate"), QStringLiteral("Rate")},
                          {QStringLiteral("WeightDistanceTaxRate"), QStringLiteral("WDT/Fleet")},
                          {QStringLiteral("FuelSurchargeRate"), QStringLiteral("Surcharge")}});
    RateGrid->setEditable(true);
    guardRateRows(*RateGrid);
    // Must follow setDataset, since the words for a conflict are taken from the grid's own
    // columns.
    m_rates.setConflictWords(data::FieldWords(ui::gridFields(*RateGrid)));
    RateGrid->setFirstEditableColumn(RateColumn);  // state, year, quarter and date are the set's keys
    // Covers the first five columns, State to Rate. A heading that needs 60 pixels widens a 52
    // pixel column to 60, while one that needs 40 leaves it at 52.
    const int widths[] = {32, 52, 64, 74, 52};
    for (int i = 0; i < 5; ++i)  // at least as wide as the heading reads
        RateGrid->setColumnWidth(i, std::max(widths[i], RateGrid->horizontalHeader()->sectionSizeHint(i)));
    RateGrid->setMinimumWidth(RateGrid->fullWidth());
    RateGrid->setFocus();
}

TaxQuarter TEditRates::chosenQuarter() const {
    return {YearCombo->currentData().toInt(), QuarterCombo->currentData().toInt()};
}

ledgrix::Date TEditRates::effectiveDate() const {
    // Typed as the other date boxes take it: "10/01/2026", "10/1/26", "10012026".
    return ui::dateFormat().parseFullDate(EffectiveDateEdit->text()).value_or(ledgrix::Date());
}

// Replaces whatever date was typed with the start of the chosen quarter, so a different effective
// date has to be typed after the quarter and year are picked.
void TEditRates::QuarterOrYearChange() {
    if (m_settingBox || YearCombo->currentIndex() < 0 || QuarterCombo->currentIndex() < 0)
        return;
    EffectiveDateEdit->setText(ui::longDate(PendingRateSet::quarterStart(chosenQuarter())));
}

// Ticking the box asks first, and Yes sets the flag and locks Update. The flag reaches the rate
// set when setDateBtnClick passes it on.
void TEditRates::cbTempRatesClick() {
    if (!cbTempRates->isChecked())
        return;  // only "&Clear" resets the flag
    if (ui::confirm(PendingRateSet::temporaryConfirmText()) == ui::Answer::Yes) {
        EditRatesTemporary = true;
        updateBtn->setEnabled(false);
    } else {
        cbTempRates->setChecked(false);
    }
}

namespace {

// Writes the row being typed in `grid`: another program's change meanwhile
// is told in the grid's words, and the row then shows what is stored with
// the typing on top, for leaving it again. A row gone, or refused, drops
// the typing; `reread` then makes the grid show the rows as stored.
bool writeRateRow(ui::DatasetGrid& grid, db::Table& pending, bool reread) {
    // Gives up the typing. The state is tested because the row may already be out of edit when
    // this runs, either from the save or from the catch below.
    const auto drop = [&] {
        if (pending.state() != db::Dataset::State::Browse)
            pending.cancel();
        if (reread && grid.datasetModel())
            grid.datasetModel()->reload();
    };
    const data::GuardedSave save(data::FieldWords(ui::gridFields(grid)), data::RetryWords::leaveRowAgain());
    try {
        return save.post(pending, drop);
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        drop();
        return false;
    }
}

}  // namespace

// Saves a typed rate before a button acts on the set. True also covers the case of nothing to
// save: a closed table or no row in edit.
bool sendTypedRate(ui::DatasetGrid& grid, db::Table& pending) {
    // Comes before the state test, so that text still in an open cell editor is counted as part of
    // the row.
    grid.commitPendingEdit();
    if (!pending.active() || !db::isEditing(pending))
        return true;
    return writeRateRow(grid, pending, true);
}

// The grid's own move reads the rows again after the row it leaves.
void guardRateRows(ui::DatasetGrid& grid) {
    // The writer is held by the same grid it refers to. The result is dropped here, as the
    // messages are shown inside writeRateRow.
    grid.setRowWriter([&grid](db::Table& pending) { writeRateRow(grid, pending, false); });
}

bool TEditRates::postGridEdit() { return sendTypedRate(*RateGrid, dm().EditTaxRateTable); }

// Goes back to the first row and makes the grid read its rows again, after a step that may have
// changed many of them at once.
void TEditRates::reloadGrid() {
    db::Table& pending = dm().EditTaxRateTable;
    if (pending.active())
        pending.first();
    if (RateGrid->datasetModel())
        RateGrid->datasetModel()->reload();
}

void TEditRates::setDateBtnClick() {
    const QString typed = EffectiveDateEdit->text().trimmed();
    // Tells a wrong date from a missing one: "abc" gives no date but is not blank, so it is named
    // in the message, while a blank box falls through to the general text below.
    if (!typed.isEmpty() && effectiveDate().isEmpty()) {
        // A date was typed, but it is none: say so where it stands.
        ui::showError(ui::invalidValueMessage(db::FieldType::Date, typed, QStringLiteral("Effective Date")));
        EffectiveDateEdit->setFocus();
        return;
    }
    if (YearCombo->currentIndex() < 0 || effectiveDate().isEmpty()) {
        ui::showError(PendingRateSet::noDateText());
        return;
    }
    // The typed rate has to be stored before the set is dated; if it is refused, the dates are
    // left alone.
    if (!postGridEdit())
        return;
    m_rates.runSetDates(chosenQuarter(), effectiveDate(), EditRatesTemporary);
    reloadGrid();
}

void TEditRates::updateBtnClick() {
    // Holds even if the button is enabled, because the flag is shared and can be set outside this
    // method.
    if (EditRatesTemporary)
        return;
    if (!postGridEdit())
        return;
    m_rates.runUpdate();
    reloadGrid();
}

void TEditRates::BitBtn1Click() {
    if (!postGridEdit())
        return;
    // The flag, the box and Update are released only when the clear went through; the grid is read
    // again either way.
    if (m_rates.runClear()) {
        EditRatesTemporary = false;
        updateBtn->setEnabled(true);
        cbTempRates->setChecked(false);
    }
    reloadGrid();
}

void TEditRates::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        reject();
    else if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        EditRatesStatusBar->showMessage(objectName());
    QDialog::keyReleaseEvent(event);
}

// Cleans up once, and only if the dialog was ever shown. A refused save keeps the dialog open
// while the row is still in edit; if the typing was dropped, the table is back in Browse and
// closing goes on.
void TEditRates::done(int result) {
    if (!m_finished && m_prepared) {
        // A typed rate another program's change kept back stays shown, for
        // the clerk to close again (and keep it) or look first.
        if (!postGridEdit() && dm().EditTaxRateTable.state() != db::Dataset::State::Browse)
            return;
        m_finished = true;
        data::TzynDataModule& m = dm();
        // The grid lets go of the table first, so it does not follow the index change and the
        // close.
        RateGrid->setDataset(nullptr);
        if (m.EditTaxRateTable.active()) {
            m.EditTaxRateTable.setIndexName(QString());
            data::DBTools().CloseTable(m.EditTaxRateTable);
        }
        // This table stays open for its other users, with its former index and no filter.
        if (m.StateTaxRateTable.active()) {
            m.StateTaxRateTable.setIndexName(m_rateIndex);
            m.SetDSFilter(m.StateTaxRateTable, QString(), false);
        }
    }
    // Asked before QDialog::done hides the dialog, since a hidden window is no longer the active
    // one.
    const bool keyboardHere = !QApplication::activeWindow() || isActiveWindow();
    QDialog::done(result);
    // The window that opened the dialog takes the keyboard back; the window
    // system does not always hand it on when a dialog goes.
    if (keyboardHere && parentWidget())
        parentWidget()->window()->activateWindow();
}

}  // namespace ledgrix::entry
