#pragma once
// Replication of the current rates into a new pending rate set (Utility >
// Edit State Tax Options > Replicate Tax Records): all jurisdictions or the
// ones selected in the agency grid; the pending-set editor follows unless
// "&Edit rates after replication" is unticked. The work is RateReplicator's,
// in one transaction.

#include "entry/rates/rate_replicator.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace ledgrix::ui {
class DatasetGrid;
}

namespace ledgrix::entry {

class TReplicateTaxForm : public QDialog {
    Q_OBJECT
public:
    explicit TReplicateTaxForm(QWidget* owner = nullptr);
    ~TReplicateTaxForm() override;

    ui::DatasetGrid* StateAgencyGrid = nullptr;
    QLineEdit* iSearch = nullptr;
    QRadioButton* allStatesRadio = nullptr;       // rgReplicateWhich item "&All States"
    QRadioButton* selectedStatesRadio = nullptr;  // rgReplicateWhich item "Se&lected States"
    QCheckBox* EditRatesCB = nullptr;
    QProgressBar* ReplicateProgress = nullptr;
    QPushButton* GoBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    ui::DatasetGrid* RxDBGrid1 = nullptr;
    QComboBox* stateLookup = nullptr;
    QPushButton* allStatesBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* ReplicateRatesStatusBar = nullptr;

    // The StateId of each selected row of the agency grid.
    QStringList selectedStates() const;

    void GoBtnClick();
    void iSearchChange();
    void stateLookupChange();
    void allStatesBtnClick();
    // After a selection change in the agency grid.
    void selectionChanged();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool m_prepared = false;
    std::unique_ptr<RateReplicator> m_replicator;  // reads what the dialog shows when it is prepared
};

// The dialog while a command shows it; nullptr otherwise.
inline TReplicateTaxForm* ReplicateTaxForm = nullptr;

}  // namespace ledgrix::entry
