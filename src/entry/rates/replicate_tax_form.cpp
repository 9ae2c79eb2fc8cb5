/*
 * Lets the clerk pick jurisdictions in a grid and hands the copying of their rates to a
 * RateReplicator. The constructor only builds widgets; showEvent() binds the grids to the data
 * module's tables, filters the rates and has the replicator read what is stored, and GoBtnClick()
 * runs it. done() undoes that preparation whichever way the dialog closes, with m_prepared tying
 * each preparation to one clean-up. The filters and row moves made here act on the data module's
 * own tables, not on copies, so they last until something resets them.
 */
#include "entry/rates/replicate_tax_form.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "entry/rates/edit_rates.h"
#include "entry/rates/rate_replicator.h"
#include "platform/db/session.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <set>

namespace ledgrix::entry {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }
db::Database& dataSet() { return db::defaultSession().database(data::zynAlias()); }

void hint(QWidget* w, const char* text) { ui::setHint(w, QString::fromLatin1(text)); }

}  // namespace

// Reads no table. The agency grid's selection signal is not among the connections below, because
// showEvent() makes that one after binding a dataset.
TReplicateTaxForm::TReplicateTaxForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ReplicateTaxForm"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("Replicate Tax Records for New Quarter"));
    auto* layout = new QVBoxLayout(this);
    auto* panes = new QHBoxLayout;

    auto* left = new QVBoxLayout;
    StateAgencyGrid = new ui::DatasetGrid(this);
    StateAgencyGrid->setObjectName(QStringLiteral("StateAgencyGrid"));
    StateAgencyGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->addWidget(StateAgencyGrid);
    auto* search = new QHBoxLayout;
    iSearch = new QLineEdit(this);
    iSearch->setObjectName(QStringLiteral("iSearch"));
    auto* searchLabel = new QLabel(QStringLiteral("&Search"), this);
    searchLabel->setBuddy(iSearch);
    search->addWidget(searchLabel);
    search->addWidget(iSearch);
    left->addLayout(search);

    auto* middle = new QVBoxLayout;
    auto* which = new QGroupBox(QStringLiteral("Replicate Which Records"), this);
    which->setObjectName(QStringLiteral("rgReplicateWhich"));
    hint(which, "Select whether to replicate all rates or only some rates");
    auto* whichLayout = new QVBoxLayout(which);
    allStatesRadio = new QRadioButton(QStringLiteral("&All States"), which);
    selectedStatesRadio = new QRadioButton(QStringLiteral("Se&lected States"), which);
    // Matches the empty grid selection the dialog starts with; from then on selectionChanged()
    // keeps the pair in step with the grid.
    allStatesRadio->setChecked(true);
    whichLayout->addWidget(allStatesRadio);
    whichLayout->addWidget(selectedStatesRadio);
    middle->addWidget(which);
    auto* note = new QPlainTextEdit(this);
    note->setReadOnly(true);
    note->setPlainText(QStringLiteral(
        "1. The records are copied here into a new set of pending rates.\n2. The rates are updated, and the tax "
        "rate table is updated, in the Edit Rates dialog."));
    middle->addWidget(note);
    EditRatesCB = new QCheckBox(QStringLiteral("&Edit rates after replication"), this);
    EditRatesCB->setObjectName(QStringLiteral("EditRatesCB"));
    EditRatesCB->setChecked(true);
    hint(EditRatesCB, "The edit rates screen is invoked if this is selected");
    middle->addWidget(EditRatesCB);
    auto* progress = new QGroupBox(QStringLiteral("Progress:"), this);
    auto* progressLayout = new QVBoxLayout(progress);
    ReplicateProgress = new QProgressBar(progress);
    ReplicateProgress->setObjectName(QStringLiteral("ReplicateProgress"));
    // The same scale as onProgress, so GoBtnClick() can pass the percentage on unchanged.
    ReplicateProgress->setRange(0, 100);
    progressLayout->addWidget(ReplicateProgress);
    middle->addWidget(progress);
    GoBtn = new QPushButton(QStringLiteral("&Go"), this);
    GoBtn->setObjectName(QStringLiteral("GoBtn"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the search
    // box or the state list would then press one of them.
    for (QPushButton* b : {GoBtn, CloseBtn}) {
        b->setAutoDefault(false);
        middle->addWidget(b);
    }

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Current Tax Rates"), this));
    RxDBGrid1 = new ui::DatasetGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    right->addWidget(RxDBGrid1);
    auto* view = new QHBoxLayout;
    stateLookup = new QComboBox(this);
    stateLookup->setObjectName(QStringLiteral("stateLookup"));
    stateLookup->setEditable(true);
    hint(stateLookup, "View only the rates for the selected state");
    auto* viewLabel = new QLabel(QStringLiteral("&View only state"), this);
    viewLabel->setBuddy(stateLookup);
    allStatesBtn = new QPushButton(QStringLiteral("All s&tates"), this);
    allStatesBtn->setObjectName(QStringLiteral("allStatesBtn"));
    allStatesBtn->setAutoDefault(false);
    hint(allStatesBtn, "Reset the grid to show rates for all states");
    view->addWidget(viewLabel);
    view->addWidget(stateLookup);
    view->addWidget(allStatesBtn);
    right->addLayout(view);

    panes->addLayout(left);
    panes->addLayout(middle);
    panes->addLayout(right);
    layout->addLayout(panes);
    ReplicateRatesStatusBar = new QStatusBar(this);
    ReplicateRatesStatusBar->setObjectName(QStringLiteral("ReplicateRatesStatusBar"));
    layout->addWidget(ReplicateRatesStatusBar);

    connect(GoBtn, &QPushButton::clicked, this, &TReplicateTaxForm::GoBtnClick);
    // reject() and accept() both end in done(), so the clean-up there needs no second copy for
    // this button.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(iSearch, &QLineEdit::textChanged, this, &TReplicateTaxForm::iSearchChange);
    // Fires on changes made by code as well as by the clerk, which is why the refill in
    // showEvent() blocks signals.
    connect(stateLookup, &QComboBox::currentIndexChanged, this, &TReplicateTaxForm::stateLookupChange);
    connect(allStatesBtn, &QPushButton::clicked, this, &TReplicateTaxForm::allStatesBtnClick);
}

TReplicateTaxForm::~TReplicateTaxForm() = default;

void TReplicateTaxForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can get further show events while it is open, for example when it is restored. Only
    // the first one prepares; done() clears the flag, so the next opening prepares again.
    if (m_prepared)
        return;
    m_prepared = true;
    data::TzynDataModule& m = dm();
    ReplicateProgress->setValue(0);
    // StateId has to stay the first column: selectedStates() reads the ids from column 0.
    StateAgencyGrid->setDataset(&m.StateTable, {{QStringLiteral("StateId"), {}}, {QStringLiteral("TaxAgency"), {}},
                                                {QStringLiteral("TaxRateSetNo"), {}}});
    // The agency names and the headings whole, in the room the other panes leave.
    StateAgencyGrid->setShowsColumnsWhole(true, ui::roomBeside(*this, width() - StateAgencyGrid->width()));
    StateAgencyGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cleared before the connection below is made, so clearing does not run selectionChanged().
    StateAgencyGrid->clearSelection();
    // A view has no selection model until it has a model, so this has to follow setDataset().
    connect(StateAgencyGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TReplicateTaxForm::selectionChanged);

    // The latest end date decides what the rate grid shows first; with none,
    // the open-ended (current) records.
    m_replicator = std::make_unique<RateReplicator>(dataSet());
    const db::Value end = m_replicator->latestEndDate();
    if (!m.EditTaxRateTable.active())
        m.EditTaxRateTable.open();
    // Read while the dialog fills, so that run() compares with what the clerk was shown. Reading
    // only at Go would miss another program's change made in between.
    m_replicator->start();
    ui::keepChoicesCaughtUp(stateLookup, [this] {
        QStringList ids;
        dm().LoadStatesLookup(ids, false);
        // clear(), addItems() and setCurrentIndex() can each signal an index change. Unblocked,
        // they would run stateLookupChange() and put a single state's filter on the rate grid in
        // place of the end-date one.
        const QSignalBlocker quiet(stateLookup);
        stateLookup->clear();
        stateLookup->addItems(ids);
        stateLookup->setCurrentIndex(ids.isEmpty() ? -1 : 0);
    });
    if (m.StateTaxRateTable.active()) {
        // With rates ending in March and others ending in June, the grid opens on the June ones
        // only.
        m.SetDSFilter(m.StateTaxRateTable,
                      db::Filter::equals(QStringLiteral("EffectiveDateEnd"), db::Value(end.toDate())), true);
        RxDBGrid1->setDataset(&m.StateTaxRateTable);
    }
    ui::keepOnScreen(*this);
}

QStringList TReplicateTaxForm::selectedStates() const {
    QStringList ids;
    ui::DatasetModel* model = StateAgencyGrid->datasetModel();
    // Before the first showing and after done() the grid has no dataset; the answer is then an
    // empty list.
    if (!model || !StateAgencyGrid->selectionModel())
        return ids;
    // The selection gives one index per cell, so a selected row comes up once for each of its
    // three columns. The set keeps each row once and in grid order: rows 5 and 2 picked in that
    // order give six indexes and the ids of row 2, then row 5.
    std::set<int> rows;
    for (const QModelIndex& index : StateAgencyGrid->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    for (int row : rows)
        ids << model->data(model->index(row, 0)).toString();
    return ids;
}

// The grid leads and the radio buttons follow. The clerk can still click All States afterwards
// with rows selected, and GoBtnClick() then ignores those rows.
void TReplicateTaxForm::selectionChanged() {
    const bool any = !selectedStates().isEmpty();
    // The two buttons exclude each other, and the checked one of such a pair cannot simply be
    // switched off. The call that passes true does the switching, so both are made.
    selectedStatesRadio->setChecked(any);
    allStatesRadio->setChecked(!any);
}

void TReplicateTaxForm::iSearchChange() {
    // The ids are in capitals, so "tx" is looked up as "TX". An empty box or more than two
    // characters leaves the grid where it is.
    const QString text = iSearch->text().toUpper();
    if (text.size() < 1 || text.size() > 2)
        return;
    // The agency table is in StateId order here (its primary index).
    dm().StateTable.findNearest({db::Value(text)});
}

void TReplicateTaxForm::stateLookupChange() {
    data::TzynDataModule& m = dm();
    // An emptied list has index -1 and no state to filter on.
    if (stateLookup->currentIndex() < 0 || !m.StateTaxRateTable.active())
        return;
    // Only the state is in the filter, so its earlier rates show too, not just those with the
    // latest end date.
    m.SetDSFilter(m.StateTaxRateTable,
                  db::Filter::equals(QStringLiteral("StateId"), db::Value(stateLookup->currentText())), true);
}

// Takes the state out of the filter and shows the open-ended rates, those without an end date, of
// all jurisdictions.
void TReplicateTaxForm::allStatesBtnClick() {
    data::TzynDataModule& m = dm();
    if (m.StateTaxRateTable.active())
        m.SetDSFilter(m.StateTaxRateTable, db::Filter::equals(QStringLiteral("EffectiveDateEnd"), db::Value()), true);
}

void TReplicateTaxForm::GoBtnClick() {
    const QStringList selected = selectedStatesRadio->isChecked() ? selectedStates() : QStringList();
    // An empty list means every jurisdiction to run(). Without this stop, Selected States with
    // nothing selected would replicate them all.
    if (selectedStatesRadio->isChecked() && selected.isEmpty()) {
        ui::showError(RateReplicator::noSelectionText());
        return;
    }
    data::TzynDataModule& m = dm();
    if (m.StateTaxRateTable.active())
        m.StateTaxRateTable.setFiltered(false);
    // Rates exist when the table holds any record, whatever the grid shows.
    const bool haveRates = dataSet().rowCount(data::tables::StateTaxRate.sql()) > 0;
    // Normally showEvent() has made the replicator. When this method is called on a dialog that
    // was not shown, start() reads the stored rows just before the run instead.
    if (!m_replicator) {
        m_replicator = std::make_unique<RateReplicator>(dataSet());
        m_replicator->start();
    }
    // The callback holds this dialog's pointer; the dialog owns the replicator, so the callback
    // does not outlive it.
    m_replicator->onProgress = [this](int percent) { ReplicateProgress->setValue(percent); };
    const RateReplicator::Result result = m_replicator->run(haveRates, selected);
    if (result.othersChanged)
        return;  // the dialog stays, for the clerk to look again and decide
    if (result.error.isEmpty()) {
        if (EditRatesCB->isChecked()) {
            // The editor is deleted here rather than left to its parent, and EditRates points to
            // it only while it is shown. exec() returns when the editor closes, so accept() below
            // waits for the clerk to finish there.
            auto* editor = new TEditRates(this);
            EditRates = editor;
            ui::showModal(*editor, [editor] { return editor->exec(); });
            EditRates = nullptr;
            delete editor;
        } else {
            ui::showInformation(RateReplicator::notInEffectText());
        }
    }
    // A refused run ends here too, without the editor; only othersChanged keeps the dialog open.
    accept();
}

// Escape closes as the Close button does, and Ctrl+W shows the dialog's object name in the status
// bar.
void TReplicateTaxForm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        reject();
    else if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        ReplicateRatesStatusBar->showMessage(objectName());
    QDialog::keyReleaseEvent(event);
}

void TReplicateTaxForm::done(int result) {
    // Nothing was bound or filtered if the dialog was never shown.
    if (m_prepared) {
        m_prepared = false;
        data::TzynDataModule& m = dm();
        // The grids let go first, so they do not follow the tables while the filter is lifted and
        // the pending table closes.
        StateAgencyGrid->setDataset(nullptr);
        RxDBGrid1->setDataset(nullptr);
        if (m.StateTaxRateTable.active())
            m.SetDSFilter(m.StateTaxRateTable, QString(), false);
        if (m.EditTaxRateTable.active())
            data::DBTools().CloseTable(m.EditTaxRateTable);
    }
    // Go closes this dialog right after the rate editor it opened, before the
    // window system has given this one the keyboard again.
    const bool keyboardHere = !QApplication::activeWindow() || isActiveWindow();
    // This hides the dialog, after which isActiveWindow() would be false; the keyboard test has to
    // come before it.
    QDialog::done(result);
    // When another window of the program holds the keyboard, it keeps it.
    if (keyboardHere && parentWidget())
        parentWidget()->window()->activateWindow();
}

}  // namespace ledgrix::entry
