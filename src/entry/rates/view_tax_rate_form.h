#pragma once
// The tax rate viewer (Utility > Edit State Tax Options > View Tax Rates):
// the rate records of StateTaxRateTable, read-only, for every jurisdiction,
// one jurisdiction or the open-ended records, with six columns or every
// field. The rules behind the controls are TaxRateViewer's.

#include "entry/rates/tax_rate_viewer.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;

namespace ledgrix::ui {
class DatasetGrid;
}

namespace ledgrix::entry {

class TViewTaxRateForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewTaxRateForm(QWidget* owner = nullptr);
    ~TViewTaxRateForm() override;

    TaxRateViewer& viewer() { return m_viewer; }

    ui::DatasetGrid* rateGrid = nullptr;
    QWidget* bottomPanel = nullptr;
    QLabel* stateLookupLabel = nullptr;  // "View &only state"
    QComboBox* stateLookup = nullptr;
    QPushButton* allStatesBtn = nullptr;
    QPushButton* viewBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* ViewTaxRatesStatusBar = nullptr;

    // ---- handlers
    void stateLookupChange(const QString& text);
    void allStatesBtnClick();
    void viewBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centreOnScreen();
    void fitSixColumns();

    TaxRateViewer m_viewer;
    QStringList m_stateIds;
    bool m_activated = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TViewTaxRateForm* ViewTaxRateForm = nullptr;

}  // namespace ledgrix::entry
