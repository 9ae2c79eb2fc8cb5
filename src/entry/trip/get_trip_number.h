#pragma once
// The trip number dialog (caption "Get Trip Number"): asks for the number of
// a new trip, proposes the highest number plus one and refuses a number in
// use. Enter or Tab confirms the typed number, Esc cancels.

#include "data/data_module.h"
#include "entry/trip/trip_search.h"

#include <QDialog>
#include <cstdint>

class QLineEdit;

namespace ledgrix::entry {

class TGetTripNumber final : public QDialog {
    Q_OBJECT
public:
    explicit TGetTripNumber(data::TzynDataModule& module, QWidget* owner = nullptr);
    ~TGetTripNumber() override;

    // The number accepted (valid once the dialog ends with OK).
    std::int32_t NewTripNumber = 0;

    QLineEdit* TripNumberEdit = nullptr;

    // Proposes the next number; the dialog's show step.
    void FormShow();
    // Enter or Tab: checks the typed number; the dialog ends with OK when it is free.
    void confirmNumber();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TripNumberCheck m_check;
};

}  // namespace ledgrix::entry
