#pragma once
// The trailer editor (Utility > Edit Trailers, and the trip entry dialog's
// Trip Options page). Every control is bound to the data module's
// TrailerTable; the steps behind the buttons and keys are TrailerEditor's.

#include "data/dialog_registry.h"
#include "entry/master/trailer_editor.h"
#include "entry/master/vehicle_editor_form.h"

class QStatusBar;

namespace ledgrix::entry {

class TEditTrailer : public VehicleEditorForm, public data::EditTrailerView {
    Q_OBJECT
public:
    explicit TEditTrailer(QWidget* owner = nullptr);
    ~TEditTrailer() override;

    TrailerEditor& editor() { return m_trailer; }

    QLineEdit* TrailerIdEdit = nullptr;
    QLineEdit* TrailerMakeEdit = nullptr;
    QLineEdit* TrailerModelEdit = nullptr;
    QComboBox* TrailerTypeEdit = nullptr;
    QPlainTextEdit* NotesEdit = nullptr;
    QLineEdit* TrailerVINEdit = nullptr;
    QLineEdit* AvailableFromDateEdit = nullptr;
    QLineEdit* AvailableToDateEdit = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* TrailerEditStatusBar = nullptr;

    // The Trailer ID when editing began.
    QString OriginalTrailerId() const { return m_trailer.originalId(); }

    // data::EditTrailerView
    bool isVisible() const override { return QDialog::isVisible(); }
    // Taken from the row, which at a state change still holds the stored ID.
    void setOriginalTrailerId() override;

private:
    TrailerEditor m_trailer;
    data::DialogRegistration<data::EditTrailerView> m_registration{this};
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTrailer* EditTrailer = nullptr;

}  // namespace ledgrix::entry
