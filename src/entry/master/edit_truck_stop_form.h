#pragma once
// The truck-stop editor (Utility > Edit Truck Stops, and the trip dialog's
// "Edit Truck Stops" button). Its controls are bound to the data module's
// tsCityTable; the steps behind the buttons and keys are TruckStopEditor's.

#include "entry/master/truck_stop_editor.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace ledgrix::entry {

class TEditTruckStopForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditTruckStopForm(QWidget* owner = nullptr);
    ~TEditTruckStopForm() override;

    TruckStopEditor& editor() { return m_stops; }

    QLineEdit* iSearch = nullptr;
    ui::DatasetNavigator* DBNavigator1 = nullptr;
    ui::DatasetGrid* RxDBGrid1 = nullptr;
    QLineEdit* tsTruckStopEdit = nullptr;
    QLineEdit* tsCityEdit = nullptr;
    QComboBox* StateEdit = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QPushButton* rebuildBtn = nullptr;
    QPushButton* emptyBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* tsStatusBar = nullptr;

    void AddBtnClick() { m_stops.add(); }
    void EditBtnClick() { m_stops.edit(); }
    void DelBtnClick() { m_stops.del(); }
    void SaveBtnClick() { m_stops.save(); }
    void closeBtnClick();
    void rebuildBtnClick() { m_stops.rebuild(); }
    void emptyBtnClick() { m_stops.empty(); }

    void reject() override { closeBtnClick(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TruckStopEditor m_stops;
    bool m_shown = false;
    bool m_closed = false;
    ui::EditorKeys m_keys;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTruckStopForm* EditTruckStopForm = nullptr;

}  // namespace ledgrix::entry
