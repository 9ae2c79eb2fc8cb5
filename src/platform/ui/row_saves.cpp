/*
 * Sends row writes to the installed RowSaves, or straight to the table when there is none; the
 * choice is made anew at each call, so an installation affects the next write.
 */
#include "platform/ui/row_saves.h"

#include <utility>

namespace ledgrix::ui {

namespace {

// Returned by reference so that installRowSaves() can swap the pointer in place.
const RowSaves*& installed() {
    static const RowSaves* saves = nullptr;
    return saves;
}

}  // namespace

const RowSaves* installRowSaves(const RowSaves* saves) { return std::exchange(installed(), saves); }

void postRow(db::Table& table, const RowSaveWords& words) {
    if (const RowSaves* saves = installed())
        saves->post(table, words);
    else
        table.post();
}

void removeRow(db::Table& table, const RowSaveWords& words) {
    if (const RowSaves* saves = installed())
        saves->remove(table, words);
    else
        table.deleteRecord();
}

void editRow(db::Table& table, const RowSaveWords& words) {
    if (const RowSaves* saves = installed())
        saves->edit(table, words);
    else
        table.edit();
}

}  // namespace ledgrix::ui
