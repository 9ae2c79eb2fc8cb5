#include "shell/reminder_editor.h"

#include "platform/db/dataset_editing.h"

#include "platform/ui/app_services.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/message_service.h"

namespace ledgrix::shell {

namespace {

const QString actionTimeIndex = QStringLiteral("ActionDateTimeIdx");

data::GuardedSave reminderSave() {
    return data::GuardedSave(ReminderBook::fieldWords());
}

}  // namespace

ReminderEditor::ReminderEditor(db::Table& table, std::function<void(bool on)> setTimer)
    : m_table(table), m_book(table), m_setTimer(std::move(setTimer)) {
    m_listWatch.setDataset(&m_table);
    m_listWatch.onRowsReread = [this](db::DataSource&) {
        if (m_listed)
            m_listed->reload();
    };
}

void ReminderEditor::open() {
    m_setTimer(false);
    ui::catchUpWithOthers();
    m_table.setFiltered(true);
    m_savedIndex = m_table.indexName();
    m_table.setIndexName(actionTimeIndex);
    m_book.positionAtNow();
    m_listed = std::make_unique<db::LoadedRows>(m_table.database(), m_table.tableName());
}

void ReminderEditor::startNew() {
    if (!postChange())
        return;
    // Dated as part of the new row, so that the date alone is no change: a
    // fresh reminder the user leaves untouched is dropped, never stored.
    const db::Dataset::Handler previous = m_table.onNewRecord;
    m_table.onNewRecord = [&previous](db::Dataset& dataset) {
        if (previous)
            previous(dataset);
        dataset.field(QStringLiteral("AlarmDate")).setValue(db::Value(ui::dateFormat().today()));
    };
    try {
        m_table.append();
    } catch (...) {
        m_table.onNewRecord = previous;
        throw;
    }
    m_table.onNewRecord = previous;
    m_startValues = m_book.rowValues();
}

void ReminderEditor::editCurrent() {
    m_table.edit();
    m_startValues = m_book.rowValues();
}

bool ReminderEditor::save() {
    if (!editing())
        return true;
    m_book.joinActionTime();
    return !m_table.modified() || post();
}

bool ReminderEditor::post() {
    return reminderSave().post(m_table, [this] { showStored(); });
}

bool ReminderEditor::deleteCurrent() {
    if (editing()) {
        if (m_table.modified()) {
            if (!post())
                return false;
        } else {
            m_table.cancel();  // the fresh row: the delete is meant for a stored reminder
        }
    }
    if (m_table.isEmpty())
        return false;
    if (ui::showWarning(QStringLiteral("Delete the current event record - Are you sure?"), ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return false;
    return reminderSave().remove(m_table);
}

bool ReminderEditor::resetAll() {
    if (ui::confirm(QStringLiteral("Are you sure you want to set all events to active?"), ui::Buttons::YesCancel) !=
        ui::Answer::Yes)
        return false;
    if (!postChange())
        return false;
    if (editing())
        m_table.cancel();  // the fresh row: the walk is over the stored reminders
    data::GuardedSave save = reminderSave();
    save.forList(QStringLiteral("the list of reminders"),
                 QStringLiteral("The list now shows the reminders as stored: press Reset again to set them all "
                                "active."));
    const auto write = [this] {
        m_book.setAllActive();
        return true;
    };
    const auto refused = [this](data::SaveOutcome) { showStored(); };
    // Over the list as shown; a list never shown is set as stored now.
    std::unique_ptr<db::LoadedRows> storedNow;
    if (!m_listed)
        storedNow = std::make_unique<db::LoadedRows>(m_table.database(), m_table.tableName());
    return save.run(m_table.database(), data::BaseRows(m_listed ? *m_listed : *storedNow, reminderName), write,
                    refused) == data::SaveOutcome::Written;
}

bool ReminderEditor::holdsUserChange() const {
    return editing() && m_book.rowValues() != m_startValues;
}

bool ReminderEditor::closeCheck() {
    if (!holdsUserChange())
        return true;
    if (ui::confirm(QStringLiteral("Save changes?")) == ui::Answer::Yes) {
        // Kept as Save keeps it, so that it comes up at its own time rather
        // than at once; without a date or time it is kept as it stands.
        try {
            m_book.joinActionTime();
        } catch (const std::runtime_error&) {
        }
        // A refusal keeps the editor open on the row; a reminder another
        // program deleted is gone, and the editor closes.
        return post() || !editing();
    }
    m_table.cancel();
    return true;
}

void ReminderEditor::close() {
    if (editing())
        m_table.cancel();
    m_table.setIndexName(m_savedIndex);
    m_table.setFiltered(false);
    m_startValues.clear();
    m_listed.reset();
    m_setTimer(true);
}

void ReminderEditor::toggleExpired() {
    if (postChange())
        m_table.setFiltered(!m_table.filtered());
}

QString ReminderEditor::listCaption() const {
    return m_table.filtered() ? QStringLiteral("Current Reminders") : QStringLiteral("All Reminders (including expired)");
}

QString ReminderEditor::helpText() {
    return QStringLiteral(
        "Action Date / Time is the actual date and time when you will be notified of an event. Initially Action "
        "Date / Time is set to Reminder Date / Time.  When a reminder is displayed and you postpone (snooze) it, the "
        "Reminder Date / Time remains the same, but the Action Date / Time is set to the new postponed date and time.");
}

bool ReminderEditor::editing() const {
    return db::isEditing(m_table);
}

// A changed row is posted before a step that would post it on the way.
bool ReminderEditor::postChange() {
    return !editing() || !m_table.modified() || post();
}

// After a refusal: the pending row goes, and the list shows the reminders as
// stored.
void ReminderEditor::showStored() {
    if (editing())
        m_table.cancel();
    ui::catchUpWithOthers();
    if (m_listed)
        m_listed->reload();
}

}  // namespace ledgrix::shell
