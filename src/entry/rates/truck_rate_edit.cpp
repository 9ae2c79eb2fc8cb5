/*
 * Dialog that adds or edits the tax rate of one tractor in one state, both taken from the current
 * rows of the data module's tables. The constructor builds the widgets, fills them and connects
 * the signals last. On a button press, target() and boxes() gather the entry and m_editor stores
 * it, with m_replacing naming the record being edited. m_shown keeps the box texts as last loaded,
 * so that showOthersChanges() can tell typed changes from untouched boxes after a save that did
 * not go through. Escape and closing the window take the same path as Cancel.
 */
#include "entry/rates/truck_rate_edit.h"

#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"

#include "data/data_module.h"
#include "data/utility_proc.h"
#include "data/zyn_alias.h"
#include "platform/db/session.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/message_service.h"
#include "platform/ui/status_bar_target.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

ledgrix::Date today() {
    const QDate d = QDate::currentDate();
    return ledgrix::Date::fromYmd(d.year(), d.month(), d.day());
}

// A closed table or one without rows gives an empty text, so labels and keys stay blank instead of
// reading a field with no current record.
QString fieldText(db::Table& t, const char* name) {
    return t.active() && !t.isEmpty() ? t.field(QString::fromLatin1(name)).asString() : QString();
}

QLineEdit* box(QWidget* parent, const char* name, const char* hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::setHint(e, QString::fromLatin1(hint));
    return e;
}

}  // namespace

TTruckRateEdit::TTruckRateEdit(bool editing, QWidget* owner)
    : QDialog(owner), m_editor(db::defaultSession().database(data::zynAlias())), m_editing(editing) {
    setObjectName(QStringLiteral("TruckRateEdit"));
    setWindowTitle(QStringLiteral("Edit Tractor Tax Rate"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QFormLayout;
    StateLabel = new QLabel(fieldText(dm().StateTable, "StateId"), this);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    TruckLabel = new QLabel(fieldText(dm().TruckTable, "TruckID"), this);
    TruckLabel->setObjectName(QStringLiteral("TruckLabel"));
    head->addRow(QStringLiteral("State"), StateLabel);
    head->addRow(QStringLiteral("Tractor"), TruckLabel);
    layout->addLayout(head);

    auto* laden = new QGroupBox(QStringLiteral("Laden"), this);
    auto* ladenForm = new QFormLayout(laden);
    rateEdit = box(laden, "rateEdit", "Enter the laden rate");
    weightEdit = box(laden, "weightEdit", "Enter the laden weight");
    ladenForm->addRow(QStringLiteral("Rate"), rateEdit);
    ladenForm->addRow(QStringLiteral("Weight"), weightEdit);
    auto* unladen = new QGroupBox(QStringLiteral("Unladen"), this);
    auto* unladenForm = new QFormLayout(unladen);
    rateEditUnladen = box(unladen, "rateEditUnladen", "Enter the unladen rate");
    WeightEditUnladen = box(unladen, "WeightEditUnladen", "Enter the unladen weight");
    unladenForm->addRow(QStringLiteral("Rate"), rateEditUnladen);
    unladenForm->addRow(QStringLiteral("Weight"), WeightEditUnladen);
    auto* dates = new QGroupBox(QStringLiteral("Dates"), this);
    auto* datesForm = new QFormLayout(dates);
    taxYear = new QComboBox(dates);
    taxYear->setObjectName(QStringLiteral("taxYear"));
    taxYear->setToolTip(QStringLiteral("Select the tax year"));
    taxQuarter = new QComboBox(dates);
    taxQuarter->setObjectName(QStringLiteral("taxQuarter"));
    taxQuarter->setToolTip(QStringLiteral("Select the tax quarter"));
    // The item shows "01" to "04" but carries the plain number 1 to 4 as its data; the rest of the
    // dialog reads the data, never the text.
    for (int q = 1; q <= 4; ++q)
        taxQuarter->addItem(QStringLiteral("0%1").arg(q), q);
    EffectiveDateEdit = box(dates, "EffectiveDateEdit", "");
    EffectiveDateEdit->setReadOnly(true);
    EffectiveDateEndEdit = box(dates, "EffectiveDateEndEdit", "");
    EffectiveDateEndEdit->setReadOnly(true);
    datesForm->addRow(QStringLiteral("Tax &Year"), taxYear);
    datesForm->addRow(QStringLiteral("Tax &Quarter"), taxQuarter);
    datesForm->addRow(QStringLiteral("E&ffective Date"), EffectiveDateEdit);
    datesForm->addRow(QStringLiteral("E&ffective Date End"), EffectiveDateEndEdit);
    for (QGroupBox* g : {laden, unladen, dates})
        layout->addWidget(g);

    auto* buttons = new QHBoxLayout;
    updateBtn = new QPushButton(QStringLiteral("&Update"), this);
    updateBtn->setObjectName(QStringLiteral("updateBtn"));
    allTrucksBtn = new QPushButton(QStringLiteral("&All Tractors"), this);
    allTrucksBtn->setObjectName(QStringLiteral("allTrucksBtn"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {updateBtn, allTrucksBtn, btnCancel}) {
        // Without this, Enter in a box would press one of the buttons, since push buttons in a
        // dialog are auto-default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    TruckRateEditStatusBar = ui::newStatusBar(this, QStringLiteral("TruckRateEditStatusBar"));
    ui::showWholeOnBar(*TruckRateEditStatusBar, TruckRateEditor::wholeWeightText());
    layout->addWidget(TruckRateEditStatusBar);

    // Activation: the years, then the record to edit or an empty one to add.
    const ledgrix::Date now = today();
    for (int y : TruckRateEditor::taxYears(now))
        taxYear->addItem(QString::number(y), y);
    taxYear->setCurrentIndex(TruckRateEditor::chosenYearIndex(now));
    // Integer division turns the month into a list index: May gives (5 - 1) / 3 = 1, the item
    // "02", and December gives 11 / 3 = 3, the item "04".
    taxQuarter->setCurrentIndex((now.month() - 1) / 3);
    allTrucksBtn->setEnabled(!m_editing);
    if (!m_editing)
        m_editor.startAllTractors(fieldText(dm().StateTable, "StateId"));
    db::Table& rates = dm().TruckRateTable;
    // When editing was asked for but no rate row is current, m_replacing stays unset and the boxes
    // stay empty.
    if (m_editing && rates.active() && !rates.isEmpty()) {
        auto value = [&rates](const char* f) { return rates.field(QString::fromLatin1(f)).value(); };
        // The key is copied out at opening, so the record to replace stays the same even if the
        // table's current row moves while the dialog is open.
        m_replacing = TruckRateEditor::Key{value("StateId").toString(), static_cast<std::int32_t>(value("TruckKey").toInt()),
                                           static_cast<int>(value("TaxYear").toInt()),
                                           static_cast<int>(value("TaxQuarter").toInt()), value("EffectiveDate").toDate()};
        // The record as stored now, the rates with their five decimals; the
        // list's row gives the weights only when the record is gone (Update
        // then says so).
        m_shown = m_editor.startEdit(*m_replacing)
                      .value_or(TruckRateBoxes{QString(), value("WeightLaden").toString(), QString(),
                                               value("WeightUnladen").toString()});
        showBoxes(m_shown);
        const int yearIndex = taxYear->findData(static_cast<int>(value("TaxYear").toInt()));
        if (yearIndex >= 0)
            taxYear->setCurrentIndex(yearIndex);
        else if (m_replacing->taxYear > 0) {
            // A record older or newer than the offered years gets its own year added at the top.
            // Otherwise today's year would stay selected and an update would silently move the
            // record to it.
            taxYear->insertItem(0, QString::number(m_replacing->taxYear), m_replacing->taxYear);
            taxYear->setCurrentIndex(0);
        }
        // A stored quarter outside 1 to 4 has no list item, so the current quarter stays selected.
        if (m_replacing->taxQuarter >= 1 && m_replacing->taxQuarter <= 4)
            taxQuarter->setCurrentIndex(m_replacing->taxQuarter - 1);
    }
    // Called by hand because the two lists are connected only below; their selection changes so
    // far have not filled the date boxes.
    taxQuarterChange();

    connect(taxQuarter, &QComboBox::currentIndexChanged, this, &TTruckRateEdit::taxQuarterChange);
    connect(taxYear, &QComboBox::currentIndexChanged, this, &TTruckRateEdit::taxQuarterChange);
    // textEdited fires for the user's typing but not for setText(), so showBoxes() can refill the
    // boxes without marking the entry as modified.
    for (QLineEdit* e : {rateEdit, weightEdit, rateEditUnladen, WeightEditUnladen})
        connect(e, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    // Only the two rate boxes send their keys through this dialog's eventFilter(); the weight
    // boxes get a key filter object of their own.
    for (QLineEdit* e : {rateEdit, rateEditUnladen})
        e->installEventFilter(this);
    for (QLineEdit* e : {weightEdit, WeightEditUnladen})
        new ui::WholeNumberKeys(
            e,
            [](QChar key, const QString& text) {
                // ValidInt answers with a character; a null one means that the key is not
                // accepted.
                return !data::TUtilityProcForm::ValidInt(key, text, TruckRateEditor::WeightBoxDigits).isNull();
            },
            [this] { TruckRateEditStatusBar->showMessage(TruckRateEditor::wholeWeightText()); });
    connect(updateBtn, &QPushButton::clicked, this, &TTruckRateEdit::updateBtnClick);
    connect(allTrucksBtn, &QPushButton::clicked, this, &TTruckRateEdit::allTrucksBtnClick);
    connect(btnCancel, &QPushButton::clicked, this, &TTruckRateEdit::btnCancelClick);
}

TTruckRateEdit::~TTruckRateEdit() = default;

// Both date boxes are read-only and derived from the two lists, so this runs after a change of
// either one. An index below 0 means that nothing is selected, and the dates then stay as they
// are.
void TTruckRateEdit::taxQuarterChange() {
    if (taxYear->currentIndex() < 0 || taxQuarter->currentIndex() < 0)
        return;  // no year or quarter: no dates
    const int year = taxYear->currentData().toInt();
    const int quarter = taxQuarter->currentData().toInt();
    EffectiveDateEdit->setText(ui::longDate(TruckRateEditor::quarterStart(year, quarter)));
    EffectiveDateEndEdit->setText(ui::longDate(TruckRateEditor::quarterEnd(year, quarter)));
}

// Built afresh at each call from the current rows and lists. Without a current tractor, truckKey
// and truckId keep the defaults of TruckRate.
TruckRate TTruckRateEdit::target() const {
    TruckRate r;
    r.stateId = fieldText(dm().StateTable, "StateId");
    db::Table& trucks = dm().TruckTable;
    if (trucks.active() && !trucks.isEmpty()) {
        r.truckKey = static_cast<std::int32_t>(trucks.field(QStringLiteral("TruckKey")).asInt());
        r.truckId = trucks.field(QStringLiteral("TruckID")).asString();
    }
    r.taxYear = taxYear->currentData().toInt();
    r.taxQuarter = taxQuarter->currentData().toInt();
    return r;
}

// The values are matched by position: laden rate, laden weight, unladen rate, unladen weight.
// showOthersChanges() and the constructor build the same struct this way, so a new or moved member
// must be followed in all three places.
TruckRateBoxes TTruckRateEdit::boxes() const {
    return {rateEdit->text(), weightEdit->text(), rateEditUnladen->text(), WeightEditUnladen->text()};
}

// The cast to QLineEdit holds because the filter is installed on the two rate boxes alone; another
// kind of widget must not be added there without a check here. Events other than key presses go on
// to QDialog.
bool TTruckRateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        return ui::filteredKeyPress(*static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event),
                                    [](QChar key, const QString& text) {
                                        return !data::TUtilityProcForm::ValidReal(key, text,
                                                                                   TruckRateEditor::RateBoxDecimals)
                                                    .isNull();
                                    });
    }
    return QDialog::eventFilter(watched, event);
}

// Leaves m_shown alone; a caller that shows newly loaded values has to set it too, or the next
// merge compares with outdated texts.
void TTruckRateEdit::showBoxes(const TruckRateBoxes& b) {
    rateEdit->setText(b.ladenRate);
    weightEdit->setText(b.ladenWeight);
    rateEditUnladen->setText(b.unladenRate);
    WeightEditUnladen->setText(b.unladenWeight);
}

// Does nothing when the save failed for another reason, such as a refused weight. Example of the
// merge: a rate shown as 0.12 is now stored as 0.13. If the box still reads 0.12 it becomes 0.13;
// if the clerk typed 0.15, that stays.
void TTruckRateEdit::showOthersChanges() {
    const std::optional<TruckRateBoxes>& stored = m_editor.othersBoxes();
    if (!stored)
        return;
    // A box the clerk left as it was shown takes what is stored; one the
    // clerk changed keeps the change.
    const TruckRateBoxes typed = boxes();
    const auto merged = [](const QString& now, const QString& shown, const QString& storedText) {
        return now == shown ? storedText : now;
    };
    showBoxes({merged(typed.ladenRate, m_shown.ladenRate, stored->ladenRate),
               merged(typed.ladenWeight, m_shown.ladenWeight, stored->ladenWeight),
               merged(typed.unladenRate, m_shown.unladenRate, stored->unladenRate),
               merged(typed.unladenWeight, m_shown.unladenWeight, stored->unladenWeight)});
    // The stored texts become the new baseline, also for boxes that kept the clerk's text. Those
    // still differ from it and so count as changed in a later merge.
    m_shown = *stored;
}

void TTruckRateEdit::updateBtnClick() {
    if (m_editor.update(target(), boxes(), m_replacing))
        QDialog::reject();
    else
        showOthersChanges();
}

void TTruckRateEdit::allTrucksBtnClick() {
    // Repeats the rule behind the disabled button, so the action for every tractor cannot run
    // while one record is being edited.
    if (m_editing)
        return;
    m_editor.allTractors(fieldText(dm().StateTable, "StateId"), taxYear->currentData().toInt(),
                         taxQuarter->currentData().toInt(), rateEdit->text(), weightEdit->text(),
                         rateEditUnladen->text(), WeightEditUnladen->text());
    if (!m_editor.metOthersChanges())  // else the clerk decides again on what is stored
        accept();
}

void TTruckRateEdit::btnCancelClick() {
    // A weight refused by the save keeps the dialog open to be mended.
    if (m_modified && ui::confirm(TruckRateEditor::saveEntryText()) == ui::Answer::Yes &&
        !m_editor.save(target(), boxes(), m_replacing)) {
        // Brings in what others stored, if that was the reason for the refusal; the return then
        // skips the closing below.
        showOthersChanges();
        return;
    }
    // Must name QDialog, because the override below calls this method and an unqualified call
    // would recurse without end.
    QDialog::reject();
}

// QDialog calls this for Escape and for the window's close button, so neither can discard typed
// rates without the question.
void TTruckRateEdit::reject() { btnCancelClick(); }

}  // namespace ledgrix::entry
