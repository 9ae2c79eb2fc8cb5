/*
 * Runs the modal question for a new trip's number. Each showing places the dialog and fills in a
 * fresh proposal; Enter or Tab in the edit then sends the text to m_check, whose outcome decides
 * whether the dialog closes. The caller reads NewTripNumber after the dialog was accepted.
 */
#include "entry/trip/get_trip_number.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ledgrix::entry {

TGetTripNumber::TGetTripNumber(data::TzynDataModule& module, QWidget* owner) : QDialog(owner), m_check(module) {
    setObjectName(QStringLiteral("getTripNumber"));
    setWindowTitle(QStringLiteral("Get Trip Number"));
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("New Trip Number"), this);
    TripNumberEdit = new QLineEdit(this);
    TripNumberEdit->setObjectName(QStringLiteral("TripNumberEdit"));
    label->setBuddy(TripNumberEdit);
    layout->addWidget(label);
    layout->addWidget(TripNumberEdit);
    TripNumberEdit->installEventFilter(this);
}

TGetTripNumber::~TGetTripNumber() = default;

void TGetTripNumber::FormShow() {
    // At the main window's left edge, 60 pixels below its top (the trip
    // dialog's own owner is the main window).
    QWidget* owner = parentWidget();
    // An owner without a parent is used as the main window itself; with no owner the dialog is not
    // moved.
    if (QWidget* main = owner && owner->parentWidget() ? owner->parentWidget()->window() : owner)
        move(main->geometry().left(), main->geometry().top() + 60);
    TripNumberEdit->setText(QString::number(m_check.proposal()));
    // Selected, so that typing replaces the proposal.
    TripNumberEdit->selectAll();
    TripNumberEdit->setFocus();
}

void TGetTripNumber::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TGetTripNumber::confirmNumber() {
    const TripNumberCheck::Result result = m_check.check(TripNumberEdit->text());
    switch (result.outcome) {
    case TripNumberCheck::Outcome::Accepted:
        NewTripNumber = result.number;
        accept();
        break;
    // The dialog stays open with the other number in the edit, and the user has to confirm again.
    case TripNumberCheck::Outcome::Replaced:
        TripNumberEdit->setText(QString::number(result.number));
        break;
    // The typed text stays for correction.
    case TripNumberCheck::Outcome::Refused:
        break;
    }
}

// Key preview: Enter and Tab confirm, Esc cancels.
bool TGetTripNumber::eventFilter(QObject* watched, QEvent* event) {
    // Handled before the edit sees the key: Tab would otherwise move the focus.
    if (watched == TripNumberEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            confirmNumber();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
