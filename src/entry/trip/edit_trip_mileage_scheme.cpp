/*
 * Builds the form on which a trip's mileage lines are entered one at a time, and answers its
 * buttons. Each edit is bound to a field of module().tripMileageTable, so typed values reach the
 * table through the bindings and the handlers pass no values on; m_entry then works on the line.
 * Handlers that add, delete, save or recalculate call m_entry first and showTotals() after it,
 * because the two labels hold plain text that does not follow m_entry by itself.
 * buildMileagePage() has to run before the others, which use its widgets without a null check.
 * Closing can be refused by m_entry.closeLines(), and the page then stays.
 */
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip/mileage_page_parts.h"

#include "data/data_module.h"
#include "platform/ui/app_services.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/field_text.h"
#include "platform/ui/message_service.h"
#include "platform/ui/status_bar_target.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>


namespace ledgrix::entry {

using namespace mileage_page;

void MileagePage::buildMileagePage() {
    db::Table& lines = module().tripMileageTable;
    PageMileageScheme = new QWidget(Mileage);
    PageMileageScheme->setObjectName(QStringLiteral("PageMileageScheme"));
    Mileage->addTab(PageMileageScheme, QStringLiteral("Mileage"));
    auto* box = new QVBoxLayout(PageMileageScheme);

    auto* info = new QHBoxLayout;
    msStartDateLabel = label(PageMileageScheme, "msStartDateLabel");
    msEndDateLabel = label(PageMileageScheme, "msEndDateLabel");
    msTripNumberLabel = label(PageMileageScheme, "msTripNumberLabel");
    for (QLabel* l : {msStartDateLabel, msEndDateLabel, msTripNumberLabel})
        info->addWidget(l);
    info->addStretch(1);
    connect(infoButton(PageMileageScheme, info, "SpeedButton7"), &QPushButton::clicked, this,
            &MileagePage::SpeedButton7Click);
    box->addLayout(info);

    auto* form = new QGridLayout;
    // Makes one bound edit with its caption: the label goes in row 0 and the edit in row 1 of the
    // same grid column. The page filters the events of each edit, so eventFilter() sees its keys
    // before the edit does.
    const auto edit = [&](const char* name, const char* field, const char* caption, int column, bool date) {
        auto* e = new QLineEdit(PageMileageScheme);
        e->setObjectName(QString::fromLatin1(name));
        if (date)
            new ui::DateEditBinding(e, lines, QString::fromLatin1(field));
        else
            new ui::EditBinding(e, lines, QString::fromLatin1(field));
        auto* l = new QLabel(QString::fromUtf8(caption), PageMileageScheme);
        // The buddy gives the caption's mnemonic a target: Alt+S in "&State" puts the focus in the
        // state edit. Captions without an ampersand have no such key.
        l->setBuddy(e);
        form->addWidget(l, 0, column);
        form->addWidget(e, 1, column);
        e->installEventFilter(this);
        return e;
    };
    mileStateSelect = edit("mileStateSelect", "StateID", "&State", 0, false);
    // The binding is looked up as a child of the edit, because the lambda returns the edit and not
    // the binding it made.
    if (auto* b = mileStateSelect->findChild<ui::EditBinding*>())
        b->setCharCase(ui::EditBinding::CharCase::Upper);
    mileDateEdit = edit("mileDateEdit", "ItemDate", "&Date", 1, true);
    // After the binding has written the typed date (a date typed wrong it refuses itself).
    connect(mileDateEdit, &QLineEdit::editingFinished, this, [this] {
        db::Table& t = module().tripMileageTable;
        // Qt runs slots in the order they were connected, so this connect must stay below the
        // edit() call that creates the binding. Text the binding holds as invalid ends the handler
        // here, so lineDateExit() is not run on the field's earlier date.
        if (auto* binding = mileDateEdit->findChild<ui::EditBinding*>(); binding && binding->invalidText())
            return;
        // Merely tabbing through the date of a line that is not being edited does nothing, and an
        // emptied date is not passed on as if it were a day.
        if (m_entry.editing() && !t.field(QStringLiteral("ItemDate")).isNull())
            m_entry.lineDateExit(t.field(QStringLiteral("ItemDate")).asDate());
    });
    TMLEdit = edit("TMLEdit", "TaxableMilesLoaded", "Miles Loaded", 2, false);
    TMEEdit = edit("TMEEdit", "TaxableMilesEmpty", "Miles Empty", 3, false);
    NTMLEdit = edit("NTMLEdit", "NonTaxableMilesLoaded", "NonTaxable Miles Loaded", 4, false);
    NTMEEdit = edit("NTMEEdit", "NonTaxableMilesEmpty", "NonTaxable Miles Empty", 5, false);
    mileCommentEdit = edit("mileCommentEdit", "Comment", "Comment", 6, false);
    box->addLayout(form);

    auto* buttons = new QHBoxLayout;
    // The tuple is unpacked by position: add, edit, delete, save. A different order here would
    // give the buttons each other's handlers.
    std::tie(msAddBtn, msEditBtn, msDelBtn, msSaveBtn) =
        ui::addEditButtons(PageMileageScheme, buttons, QStringLiteral("ms"));
    buttons->addStretch(1);
    mileageCloseBtn = ui::plainButton(PageMileageScheme, buttons,
                                      QStringLiteral("mileageCloseBtn"), QStringLiteral("&Close"));
    connect(msAddBtn, &QPushButton::clicked, this, [this] {
        // The flag is cleared for a click on the button only. Code that calls msAddBtnClick()
        // directly keeps AutoInsertingMileage as it had set it.
        host().state().AutoInsertingMileage = false;
        msAddBtnClick();
    });
    connect(msEditBtn, &QPushButton::clicked, this, &MileagePage::msEditBtnClick);
    connect(msDelBtn, &QPushButton::clicked, this, &MileagePage::msDelBtnClick);
    connect(msSaveBtn, &QPushButton::clicked, this, &MileagePage::msSaveBtnClick);
    connect(mileageCloseBtn, &QPushButton::clicked, this, &MileagePage::mileageCloseBtnClick);
    box->addLayout(buttons);

    gbTripMileage = new QGroupBox(QStringLiteral("Trip Mileage"), PageMileageScheme);
    gbTripMileage->setObjectName(QStringLiteral("gbTripMileage"));
    auto* totals = new QHBoxLayout(gbTripMileage);
    totals->addWidget(new QLabel(QStringLiteral("Total miles:"), gbTripMileage));
    totalMilMiles = label(gbTripMileage, "totalMilMiles");
    totals->addWidget(totalMilMiles);
    totals->addWidget(new QLabel(QStringLiteral("Remaining miles:"), gbTripMileage));
    remainingMilMiles = label(gbTripMileage, "remainingMilMiles");
    totals->addWidget(remainingMilMiles);
    totals->addStretch(1);
    calcMilesBtn = new QPushButton(QStringLiteral("Recalc"), gbTripMileage);
    calcMilesBtn->setObjectName(QStringLiteral("calcMilesBtn"));
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // Recalc while the user is typing in an edit.
    calcMilesBtn->setAutoDefault(false);
    totals->addWidget(calcMilesBtn);
    connect(calcMilesBtn, &QPushButton::clicked, this, &MileagePage::calcMilesBtnClick);
    box->addWidget(gbTripMileage);
    box->addStretch(1);
    MileageStatusBar = ui::newStatusBar(PageMileageScheme, QStringLiteral("MileageStatusBar"));
    box->addWidget(MileageStatusBar);
}

// ---- "M" lines

void MileagePage::showTotals() {
    totalMilMiles->setText(m_entry.totalText());
    remainingMilMiles->setText(m_entry.remainingText());
}

// A hidden page ignores the news. Of the visible schemes, Mileage refreshes only while its totals
// box is enabled, Odometer takes in the stored odometers, and Route has nothing to update here.
void MileagePage::othersSaved() {
    if (!isVisible())
        return;
    if (m_shown == MileageScheme::Mileage && gbTripMileage->isEnabled()) {
        m_entry.refreshTotals();
    } else if (m_shown == MileageScheme::Odometer) {
        // The odometer figures work from the trip as it was shown: take in
        // the odometers another program stored.
        data::TripRecord& trip = module().CurrentTrip;
        const db::Table& trips = module().TripTable;
        // Both odometers are copied before the labels are redrawn, since showOdoTotal() and
        // showOdoRemaining() read CurrentTrip and not the table. Lines already typed in the grid
        // are left alone.
        trip.StartOdometer = trips.field(QStringLiteral("StartOdometer")).asFixed();
        trip.EndOdometer = trips.field(QStringLiteral("EndOdometer")).asFixed();
        showOdoTotal();
        showOdoRemaining();
    }
}

void MileagePage::msAddBtnClick() {
    m_entry.addLine();
    showTotals();
}

void MileagePage::msEditBtnClick() { m_entry.editLine(); }

void MileagePage::msDelBtnClick() {
    m_entry.delLine();
    showTotals();
}

// Moving the focus makes the date edit emit editingFinished at once, so its handler has finished
// before saveLine() starts. The totals are redrawn whatever the outcome of the save.
void MileagePage::msSaveBtnClick() {
    // A date still being typed reaches the line first (its check runs on leaving the edit).
    if (mileDateEdit->hasFocus())
        mileStateSelect->setFocus();
    m_entry.saveLine();
    showTotals();
}

void MileagePage::calcMilesBtnClick() {
    m_entry.calcMiles();
    showTotals();
}

// When closeLines() returns false the user stays on the page with the focus in its first control,
// and neither the segment filter nor the trip page is touched.
void MileagePage::mileageCloseBtnClick() {
    if (!m_entry.closeLines()) {
        focusFirstControl();
        return;
    }
    showTotals();
    data::TzynDataModule& m = module();
    // The filter is set only on an open segment table, and before the trip page is shown again.
    if (m.RouteSegmentTable.active())
        m.SetDSFilter(m.RouteSegmentTable, QString(), false);
    host().returnToTripPage();
}

}  // namespace ledgrix::entry
