#pragma once
// The rate dialog of the truck rate list: one rate record for the current
// jurisdiction and tractor, or the same rate for every tractor at once. The
// rate boxes take numbers of up to five decimals and the weight boxes up to
// six digits; "&Update" and "&All Tractors" hand them to TruckRateEditor,
// which checks and writes them.

#include "entry/rates/truck_rate_editor.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace ledgrix::entry {

class TTruckRateEdit : public QDialog {
    Q_OBJECT
public:
    // `editing`: the current rate of TruckRateTable is edited, else one is added.
    explicit TTruckRateEdit(bool editing, QWidget* owner = nullptr);
    ~TTruckRateEdit() override;

    QLabel* StateLabel = nullptr;
    QLabel* TruckLabel = nullptr;
    QLineEdit* rateEdit = nullptr;
    QLineEdit* weightEdit = nullptr;
    QLineEdit* rateEditUnladen = nullptr;
    QLineEdit* WeightEditUnladen = nullptr;
    QComboBox* taxYear = nullptr;
    QComboBox* taxQuarter = nullptr;
    QLineEdit* EffectiveDateEdit = nullptr;
    QLineEdit* EffectiveDateEndEdit = nullptr;
    QPushButton* updateBtn = nullptr;
    QPushButton* allTrucksBtn = nullptr;
    QPushButton* btnCancel = nullptr;
    QStatusBar* TruckRateEditStatusBar = nullptr;

    void taxQuarterChange();
    void updateBtnClick();
    void allTrucksBtnClick();
    void btnCancelClick();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The record's jurisdiction, tractor and quarter; the values come from boxes().
    TruckRate target() const;
    TruckRateBoxes boxes() const;
    void showBoxes(const TruckRateBoxes& boxes);
    // After a write that met another program's change of the record.
    void showOthersChanges();

    TruckRateEditor m_editor;
    bool m_editing;
    bool m_modified = false;
    std::optional<TruckRateEditor::Key> m_replacing;
    TruckRateBoxes m_shown;  // the record's boxes as shown when read
};

inline TTruckRateEdit* TruckRateEdit = nullptr;

}  // namespace ledgrix::entry
