#pragma once
// The rules bound to the data module's dataset events: record keys filled
// before the first post, empty trip detail rows dropped, required fields
// checked, defaults filled, the current-trip record kept in step with the trip
// table, and the open entry dialogs told what they track.
//
// A rule that refuses a post or an insert shows its message (if any) and ends
// the operation with db::Abort: the caller's post returns with the dataset as
// the rule left it (an insert cancelled, an edit kept open). Errors of the key
// table or the database pass to the caller.

#include <functional>

namespace ledgrix::data {

class TzynDataModule;
class TDBTools;
class DialogRegistry;

struct DatasetRuleOptions {
    // GlobalPreferences.SkipOdometerOnTrip; CurrentTrip.OdometerEntry is its negation.
    std::function<bool()> skipOdometerOnTrip;
    // Where the rules find the open dialogs; nullptr: dialogRegistry().
    DialogRegistry* dialogs = nullptr;
};

// Binds every rule to the module's datasets and data sources (replacing any
// handler already bound to those events). The module and tools must outlive
// the bindings; removeDatasetRules() unbinds them.
void installDatasetRules(TzynDataModule& module, TDBTools& tools, DatasetRuleOptions options = {});
void removeDatasetRules(TzynDataModule& module);

// While one of these lives, rows stored by the layout check keep the driver
// key their copy gave them: the revenue and expense rules then fill no empty
// `DriverKey` from tripDriverQuery, and the trip's entry rules fill its
// fields as for a clerk's row but show none of their warnings. Nests.
class CopiedRowsScope {
public:
    CopiedRowsScope();
    ~CopiedRowsScope();
    CopiedRowsScope(const CopiedRowsScope&) = delete;
    CopiedRowsScope& operator=(const CopiedRowsScope&) = delete;
    static bool active();
};

}  // namespace ledgrix::data
