#include "data/guarded_save.h"

#include "data/stored_references.h"

#include "platform/db/database.h"
#include "platform/db/dataset_editing.h"
#include "platform/ui/message_service.h"

namespace ledgrix::data {

GuardedSave::GuardedSave(FieldWords words, RetryWords retry) : m_words(std::move(words)), m_retry(std::move(retry)) {}

GuardedSave& GuardedSave::forList(QString what, QString next) {
    m_what = std::move(what);
    m_next = std::move(next);
    return *this;
}

bool GuardedSave::post(db::Table& table, const std::function<void()>& gone) const {
    if (!db::isEditing(table))
        return true;
    try {
        table.post();
    } catch (const db::DbError& e) {
        if (!tell(e))
            throw;
        if (gone && dynamic_cast<const db::RowGone*>(&e))
            gone();
        return false;
    }
    return !db::isEditing(table);
}

bool GuardedSave::remove(db::Table& table) const {
    try {
        table.deleteRecord();
    } catch (const db::DbError& e) {
        if (!tell(e))
            throw;
        return false;
    }
    return true;
}

bool GuardedSave::run(db::Database& db, const std::function<bool()>& write,
                      const std::function<void()>& refused) const {
    try {
        db::Transaction transaction(db, db::Transaction::Mode::Immediate);
        if (!write())
            return false;  // the transaction rolls back
        transaction.commit();
        return true;
    } catch (const db::DbError& e) {
        if (text(e).isEmpty())
            throw;
        tell(e);
        if (refused)
            refused();
        return false;
    }
}

void GuardedSave::check(const db::LoadedRows& rows, const RowName& name, bool rewritten) {
    if (rewritten)
        requireListUnchangedByOthers(rows, name);
    else
        requireUnchangedByOthers(rows, name);
}

QString GuardedSave::text(const std::exception& error) const {
    if (const auto* list = dynamic_cast<const ChangedByOthers*>(&error)) {
        const QString next = m_next.isEmpty() ? QStringLiteral("The screen now shows what is stored, with your "
                                                               "changes on top: ") +
                                                    m_retry.sentence() + u'.'
                                              : m_next;
        return othersChangedText(m_what.isEmpty() ? QStringLiteral("the rows you were saving") : m_what,
                                 changesText(list->changes(), m_words), next);
    }
    const auto* row = dynamic_cast<const db::DbError*>(&error);
    if (!row || !row->refusal())
        return QString();
    if (dynamic_cast<const db::RowChanged*>(&error))
        return rowChangedText(*row->refusal(), m_words, m_retry);
    if (dynamic_cast<const db::RowGone*>(&error)) {
        const db::Refusal& gone = *row->refusal();
        // A record the row names was deleted: the refusal names it.
        if (!gone.referenced.isEmpty())
            return referenceGoneText(gone.records, gone.onWhat, gone.next);
        return rowGoneText(gone.table);
    }
    return QString();
}

bool GuardedSave::tell(const std::exception& error) const {
    const QString box = text(error);
    if (box.isEmpty())
        return false;
    ui::showError(box);
    return true;
}

}  // namespace ledgrix::data
