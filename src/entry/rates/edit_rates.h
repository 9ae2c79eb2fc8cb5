#pragma once
// The pending rate set editor (Utility > Edit State Tax Options > Edit Tax
// Rates, and after a replication): the user types the new rates in the grid,
// dates the set for a quarter ("Set Dates"), and writes it into the rate
// table ("&Update") or clears it. A set marked temporary is never written.
// The work is PendingRateSet's; each step runs in one transaction.

#include "data/dialog_registry.h"
#include "entry/rates/pending_rate_set.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace ledgrix::db {
class Table;
}
namespace ledgrix::ui {
class DatasetGrid;
}

namespace ledgrix::entry {

// Sends the rate typed in `grid` to its row of `pending` (the pending rate
// grids of both dialogs); false after a refusal, told: another program
// changed the row meanwhile (it now shows what is stored, with the typing on
// top, for the button again) or deleted it (the typing is dropped).
bool sendTypedRate(ui::DatasetGrid& grid, db::Table& pending);
// The rows of a pending rate grid are written by leaving them, through the
// guarded save in the grid's words, as sendTypedRate writes them.
void guardRateRows(ui::DatasetGrid& grid);

// The temporary flag of the set being edited, kept for the whole run.
inline bool EditRatesTemporary = false;

class TEditRates : public QDialog, public data::EditRatesView {
    Q_OBJECT
public:
    explicit TEditRates(QWidget* owner = nullptr);
    ~TEditRates() override;

    bool isVisible() const override { return QDialog::isVisible(); }

    ui::DatasetGrid* RateGrid = nullptr;
    QComboBox* QuarterCombo = nullptr;
    QComboBox* YearCombo = nullptr;
    QLineEdit* EffectiveDateEdit = nullptr;  // shown "mm/dd/yyyy"; takes what the date boxes take
    QCheckBox* cbTempRates = nullptr;
    QPushButton* setDateBtn = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* updateBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&Clear"
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* EditRatesStatusBar = nullptr;

    void QuarterOrYearChange();
    void cbTempRatesClick();
    void setDateBtnClick();
    void updateBtnClick();
    void BitBtn1Click();
    void done(int result) override;

    // The date typed in EffectiveDateEdit; empty when it is no date.
    ledgrix::Date effectiveDate() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // sendTypedRate for RateGrid.
    bool postGridEdit();
    void reloadGrid();
    TaxQuarter chosenQuarter() const;

    PendingRateSet m_rates;
    data::DialogRegistration<data::EditRatesView> m_registration{this};
    QString m_rateIndex;
    bool m_prepared = false;
    bool m_finished = false;
    bool m_settingBox = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditRates* EditRates = nullptr;

}  // namespace ledgrix::entry
