#pragma once
// The truck weight-distance rate list (Utility > Edit State Tax Options > Edit
// Truck Rates / Weights, and "Edit Truck &Rate" of the agency editor): the
// jurisdictions whose weight-distance tax is per tractor, the tractors and
// the current jurisdiction's rates, with Add, Edit and Del. The rate dialog
// TTruckRateEdit writes the records; the writes are TruckRateEditor's.
//
// While the list is shown StateTable is narrowed to WDTFlag "T" and the rate
// table to the current jurisdiction; closing gives both back as they were.

#include "data/dialog_registry.h"

#include <QDialog>

class QPushButton;
class QStatusBar;

namespace ledgrix::ui {
class DatasetGrid;
}

namespace ledgrix::entry {

class TEditTruckRates : public QDialog, public data::EditTruckRatesView {
    Q_OBJECT
public:
    explicit TEditTruckRates(QWidget* owner = nullptr);
    ~TEditTruckRates() override;

    bool isVisible() const override { return QDialog::isVisible(); }

    ui::DatasetGrid* StateGrid = nullptr;
    ui::DatasetGrid* TruckGrid = nullptr;
    ui::DatasetGrid* scrollRateGrid = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* SaveBtn = nullptr;  // bound to no action
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* EditTruckRatesStatusBar = nullptr;

    // Whether the rate dialog edits the current rate (true) or adds one.
    bool EditMode = false;

    void AddBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    void closeBtnClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void showRateDialog(bool editing);
    void narrowRates();

    data::DialogRegistration<data::EditTruckRatesView> m_registration{this};
    QString m_stateIndex;
    QString m_rateIndex;
    bool m_prepared = false;
    bool m_finished = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTruckRates* EditTruckRates = nullptr;

}  // namespace ledgrix::entry
