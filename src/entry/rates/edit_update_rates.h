#pragma once
// The stored rate set chooser (Utility > Edit State Tax Options > Edit Updated
// Tax Rates; one instance is also created at start-up and never shown): lists
// the stored rate sets, copies the chosen one into the pending set for
// correction and writes the corrected rates back over their records. The
// work is StoredRateSets'; copying and writing back are one transaction each.

#include "data/dialog_registry.h"

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace ledgrix::ui {
class DatasetGrid;
}

namespace ledgrix::entry {

class StoredRateSets;

// Held by the unit for the whole run.
inline int EditUpdateRatesPendingCount = 0;
inline bool EditUpdateRatesModifiedWarning = false;

class TeditUpdateRates : public QDialog, public data::EditUpdateRatesView {
    Q_OBJECT
public:
    explicit TeditUpdateRates(QWidget* owner = nullptr);
    ~TeditUpdateRates() override;

    bool isVisible() const override { return QDialog::isVisible(); }
    bool rateGridIsActiveControl() const override;
    void setRatesEdited(bool on) override { RatesEdited = on; }

    QListWidget* taxSetList = nullptr;
    QPushButton* editSetBtn = nullptr;
    ui::DatasetGrid* editTaxRateGrid = nullptr;
    QLabel* rateLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* clearBtn = nullptr;
    QPushButton* updateBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* EditUpdateRatesStatusBar = nullptr;

    // The pending rows were edited here and not yet written back.
    bool RatesEdited = false;

    void editSetBtnClick();
    void updateBtnClick();
    void clearBtnClick();
    // After a key in the grid: the status label follows RatesEdited.
    void showStatus();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void fillSetList();
    void reloadGrid();
    // Made at first use: the instance made at start-up has no data set yet.
    StoredRateSets& sets();

    data::DialogRegistration<data::EditUpdateRatesView> m_registration{this};
    std::unique_ptr<StoredRateSets> m_sets;
    bool m_prepared = false;
};

// The dialog while a command shows it (or the instance made at start-up).
inline TeditUpdateRates* editUpdateRates = nullptr;

}  // namespace ledgrix::entry
