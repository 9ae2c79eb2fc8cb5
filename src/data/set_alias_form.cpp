/*
 * Builds and runs the dialog that picks a new directory for "zyn". Moves in the directory tree and
 * picks in the drive box end in aliasDirOChangeDir(), which sets the button, the light and the new
 * location text from one evaluation. "&Change" evaluates the directory once more, hands it to
 * relocateAlias() and closes the dialog on success. Callers go through runSetAliasForm(), which
 * sets the start directory before the show and keeps SetAliasForm pointing at the dialog while it
 * runs.
 */
#include "data/set_alias_form.h"

#include "data/directory_tree.h"
#include "data/go_stop_light.h"
#include "data/set_alias.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "platform/ui/text_note.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace ledgrix::data {

namespace {

const QStringList memoLines = {
    QStringLiteral("An \"alias\" is simply a name that points  to a "),
    QStringLiteral("specific directory where data files are located.  If "),
    QStringLiteral("you want to use a different set of data files, you "),
    QStringLiteral("must change the alias to point to the location of "),
    QStringLiteral("the new files. Using the components to the left,  "),
    QStringLiteral("select the drive and directory where the data files "),
    QStringLiteral("are  located.The stop/go light below will turn "),
    QStringLiteral("green when you  select a directory that appears "),
    QStringLiteral("to contain an existing set of data files.  It will turn "),
    QStringLiteral("red and the \"Select\" button will be disabled if "),
    QStringLiteral("you select a  directory that does not contain the "),
    QStringLiteral("correct files. The panels at the bottom of this"),
    QStringLiteral("screen show the current alias and where the alias"),
    QStringLiteral("will point if you click \"Change\"."),
};

// The parent owns the label, so callers need not delete it.
QLabel* panel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

}  // namespace

TSetAliasForm::TSetAliasForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SetAliasForm"));
    setWindowTitle(QStringLiteral("Change Alias Location"));
    // CustomizeWindowHint turns off the default title bar buttons and WindowTitleHint brings back
    // just the title, so no close button is asked for; Cancel ends the dialog.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    aliasDirO = new DirectoryTree(this);
    aliasDirO->setObjectName(QStringLiteral("aliasDirO"));
    aliasDriveC = new QComboBox(this);
    aliasDriveC->setObjectName(QStringLiteral("aliasDriveC"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    ui::setNoteLines(*Memo1, memoLines);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Lets eventFilter() see the memo receive the focus, which is then passed on to the directory
    // tree.
    Memo1->installEventFilter(this);

    gostop = new GoStopLight(this);
    auto* lightLabel = new QLabel(QStringLiteral("Ledgrix Data Directory"), this);

    aliasChgPerm = new QCheckBox(QStringLiteral("Change alias &permanently"), this);
    aliasChgPerm->setObjectName(QStringLiteral("aliasChgPerm"));
    // Ticked but disabled, as relocateAlias() saves the change in every case and never reads this
    // box.
    aliasChgPerm->setChecked(true);
    aliasChgPerm->setEnabled(false);

    selectBtn = new QPushButton(QStringLiteral("&Change"), this);
    selectBtn->setObjectName(QStringLiteral("selectBtn"));
    selectBtn->setEnabled(false);
    cancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));

    newAliasLocation = panel(QStringLiteral("New alias location:"), QStringLiteral("newAliasLocation"), this);
    aliasLocation = panel(QStringLiteral("Current alias location:"), QStringLiteral("aliasLocation"), this);

    auto* left = new QVBoxLayout;
    left->addWidget(aliasDirO, 1);
    left->addWidget(aliasDriveC);

    auto* lightRow = new QHBoxLayout;
    lightRow->addWidget(gostop);
    lightRow->addWidget(lightLabel, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(selectBtn);
    buttons->addWidget(cancelBtn);

    auto* right = new QVBoxLayout;
    right->addWidget(Memo1, 1);
    right->addLayout(lightRow);
    right->addWidget(aliasChgPerm);
    right->addLayout(buttons);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(newAliasLocation);
    layout->addWidget(aliasLocation);

    // The light starts red and the button disabled; both hold until FormShow() evaluates the start
    // directory.
    gostop->setGreen(false);
    DirectoryTree::fillDriveBox(*aliasDriveC, QDir::currentPath());
    aliasDirO->setDirectory(QDir::currentPath());

    // Connected after the tree got its first directory, so that filling it does not run the
    // handlers during construction.
    connect(aliasDirO, &DirectoryTree::directoryChanged, this, &TSetAliasForm::aliasDirOChange);
    connect(aliasDirO, &DirectoryTree::directoryClicked, this, &TSetAliasForm::aliasDirOClick);
    // QComboBox emits activated for a choice by the user, not for changes made in code, so
    // refilling the box in selectDirectory() does not send the tree to the drive's directory.
    connect(aliasDriveC, &QComboBox::activated, this, [this] { aliasDriveCChange(); });
    connect(selectBtn, &QPushButton::clicked, this, [this] { selectBtnClick(); });
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Fixed at the layout's wish, but at least 430 by 313; a larger font can thus widen the dialog
    // without cutting off its controls.
    setFixedSize(sizeHint().expandedTo(QSize(430, 313)));
}

TSetAliasForm::~TSetAliasForm() = default;

// If the full directory cannot be selected, the tree falls back to the drive or, without one, to
// the root: an empty drive and a missing "/data/old" start at "/".
void TSetAliasForm::setStart(const QString& drive, const QString& path)
{
    const QString directory = drive.isEmpty() ? path : drive + path;
    if (!selectDirectory(directory))
        selectDirectory(drive.isEmpty() ? QStringLiteral("/") : drive);
}

// Runs at each show event, not just the first. Repeating it does no harm, since FormShow() only
// reads the alias again and evaluates the selected directory.
void TSetAliasForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

bool TSetAliasForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1 && event->type() == QEvent::FocusIn)
        Memo1Enter();
    // The focus event is not swallowed: the memo still receives it after the focus was sent on.
    return QDialog::eventFilter(watched, event);
}

// Brings the controls in line with a directory that was selected before the show, whether by the
// constructor or by setStart().
void TSetAliasForm::FormShow()
{
    ShowCurrentAlias();
    aliasDirOChangeDir(aliasDirO->directory());
}

void TSetAliasForm::aliasDriveCChange()
{
    aliasDirO->setDirectory(aliasDriveC->currentText());
    aliasDirO->setFocus();
}

void TSetAliasForm::aliasDirOChange(const QString& directory) { aliasDirOChangeDir(directory); }

void TSetAliasForm::aliasDirOClick(const QString& directory) { aliasDirOChangeDir(directory); }

void TSetAliasForm::Memo1Enter() { aliasDirO->setFocus(); }

// Button, light and text come from the same state, so they cannot contradict each other. For a
// directory without a data set the text is empty, which clears the location shown before.
void TSetAliasForm::aliasDirOChangeDir(const QString& directory)
{
    const AliasDirectoryState state = evaluateAliasDirectory(directory);
    selectBtn->setEnabled(state.usable);
    gostop->setGreen(state.usable);
    newAliasLocation->setText(state.newAliasText);
}

void TSetAliasForm::selectBtnClick()
{
    // Evaluated again at the click, because the data set may have gone since the directory was
    // selected.
    const QString directory = aliasDirO->directory();
    if (!evaluateAliasDirectory(directory).usable)
        return;  // "&Change" is only for a directory that holds a data set
    {
        // The inner block limits the busy cursor to the work itself; it ends before done() closes
        // the dialog.
        ui::BusyCursor busy;
        try {
            relocateAlias(directory);
        } catch (const db::DbError& e) {
            // Returning without done() keeps the dialog open, so the clerk can try again or choose
            // another directory. Other exceptions carry no message() of this kind and get their
            // wording from clerkText().
            ui::showError(e.message());
            return;
        } catch (const std::exception& e) {
            ui::showError(db::clerkText(e));
            return;
        }
        ShowCurrentAlias();
    }
    done(QDialog::Accepted);
}

void TSetAliasForm::ShowCurrentAlias()
{
    // With no PATH line to show, the label keeps the text it already has.
    const QString text = currentAliasText();
    if (!text.isEmpty())
        aliasLocation->setText(text);
}

bool TSetAliasForm::selectDirectory(const QString& directory)
{
    if (!aliasDirO->setDirectory(directory))
        return false;
    // The drive box follows only after the tree has accepted the directory, so a failed selection
    // leaves the box as it was.
    DirectoryTree::fillDriveBox(*aliasDriveC, directory);
    return true;
}

bool runSetAliasForm(QWidget* owner, const QString& drive, const QString& path)
{
    auto form = std::make_unique<TSetAliasForm>(owner);
    form->setStart(drive, path);
    // Set for the length of the modal run and cleared on both ways out, before `form` is
    // destroyed, so the global never points at a deleted dialog.
    SetAliasForm = form.get();
    int result = QDialog::Rejected;
    try {
        result = ui::showModal(*form, [&form] { return form->exec(); });
    } catch (...) {
        // Cleared here as well, since an exception skips the line after the try block; the caller
        // still receives it.
        SetAliasForm = nullptr;
        throw;
    }
    SetAliasForm = nullptr;
    return result == QDialog::Accepted;
}

bool TSetAliasForm::lightIsGreen() const { return gostop->isGreen(); }

}  // namespace ledgrix::data
