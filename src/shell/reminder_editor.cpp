#include "shell/reminder_editor.h"

#include "platform/db/dataset_editing.h"

#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

namespace ledgrix::shell {

namespace {

const QString actionTimeIndex = QStringLiteral("ActionDateTimeIdx");

}  // namespace

ReminderEditor::ReminderEditor(db::Table& table, std::function<void(bool on)> setTimer)
    : m_table(table), m_book(table), m_setTimer(std::move(setTimer)) {}

void ReminderEditor::open() {
    m_setTimer(false);
    m_table.setFiltered(true);
    m_savedIndex = m_table.indexName();
    m_table.setIndexName(actionTimeIndex);
    m_book.positionAtNow();
}

void ReminderEditor::startNew() {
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
    m_startValues = rowValues();
}

void ReminderEditor::editCurrent() {
    m_table.edit();
    m_startValues = rowValues();
}

void ReminderEditor::save() {
    if (!editing())
        return;
    m_book.joinActionTime();
    if (m_table.modified())
        m_table.post();
}

bool ReminderEditor::deleteCurrent() {
    if (editing()) {
        if (m_table.modified())
            m_table.post();
        else
            m_table.cancel();  // the fresh row: the delete is meant for a stored reminder
    }
    if (m_table.isEmpty())
        return false;
    if (ui::showWarning(QStringLiteral("Delete the current event record - Are you sure?"), ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return false;
    m_table.deleteRecord();
    return true;
}

bool ReminderEditor::resetAll() {
    if (ui::confirm(QStringLiteral("Are you sure you want to set all events to active?"), ui::Buttons::YesCancel) !=
        ui::Answer::Yes)
        return false;
    m_book.setAllActive();
    return true;
}

bool ReminderEditor::holdsUserChange() const {
    return editing() && rowValues() != m_startValues;
}

void ReminderEditor::closeCheck() {
    if (!holdsUserChange())
        return;
    if (ui::confirm(QStringLiteral("Save changes?")) == ui::Answer::Yes) {
        // Kept as Save keeps it, so that it comes up at its own time rather
        // than at once; without a date or time it is kept as it stands.
        try {
            m_book.joinActionTime();
        } catch (const std::runtime_error&) {
        }
        m_table.post();
    } else {
        m_table.cancel();
    }
}

void ReminderEditor::close() {
    if (editing())
        m_table.cancel();
    m_table.setIndexName(m_savedIndex);
    m_table.setFiltered(false);
    m_startValues.clear();
    m_setTimer(true);
}

void ReminderEditor::toggleExpired() {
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

std::vector<db::Value> ReminderEditor::rowValues() const {
    std::vector<db::Value> values;
    for (int i = 0; i < m_table.fieldCount(); ++i)
        values.push_back(m_table.field(i).value());
    return values;
}

}  // namespace ledgrix::shell
