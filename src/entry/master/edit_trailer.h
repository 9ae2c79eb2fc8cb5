#pragma once
// The trailer editor (Utility > Edit Trailers, and the trip entry dialog's
// Trip Options page). Every control is bound to the data module's
// TrailerTable; the steps behind the buttons and keys are TrailerEditor's.

#include "data/dialog_registry.h"
#include "entry/master/master_editor_form.h"
#include "entry/master/trailer_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;

namespace ledgrix::entry {

class TEditTrailer : public MasterEditorForm, public data::EditTrailerView {
    Q_OBJECT
public:
    explicit TEditTrailer(QWidget* owner = nullptr);
    ~TEditTrailer() override;

    TrailerEditor& editor() { return m_trailer; }

    QLineEdit* TrailerIdEdit = nullptr;
    QLineEdit* TrailerMakeEdit = nullptr;
    QLineEdit* TrailerModelEdit = nullptr;
    QComboBox* FuelTypeSelect = nullptr;
    QLineEdit* DateAcquireEdit = nullptr;
    QComboBox* TrailerTypeEdit = nullptr;
    QComboBox* AcquisitionTypeSelect = nullptr;
    QPlainTextEdit* NotesEdit = nullptr;
    QLineEdit* GroupEdit = nullptr;
    QLineEdit* TrailerVINEdit = nullptr;
    QComboBox* ActiveFlagEdit = nullptr;
    QLineEdit* AvailableFromDateEdit = nullptr;
    QLineEdit* AvailableToDateEdit = nullptr;
    QLabel* DBText1 = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* TrailerEditStatusBar = nullptr;

    // The Trailer ID when editing began.
    QString OriginalTrailerId() const { return m_trailer.originalId(); }

    // data::EditTrailerView
    bool isVisible() const override { return QDialog::isVisible(); }
    QString trailerIdText() const override;
    // Taken from the row, which at a state change still holds the stored ID.
    void setOriginalTrailerId(const QString& id) override;

protected:
    void showEvent(QShowEvent* event) override;
    void focusKeyBox() override;
    void navigatorClicked(ui::DatasetNavigator::Button button) override;

private:
    TrailerEditor m_trailer;
    data::DialogRegistration<data::EditTrailerView> m_registration{this};
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTrailer* EditTrailer = nullptr;

}  // namespace ledgrix::entry
