/*
 * Lets the user pick where a new data set goes and starts its creation. The handlers feed the
 * directory, the tick box and the folder name into m_choice, then refresh the Create button and
 * the light from it, so those two follow m_choice and not the controls directly. Pressing Create
 * gathers the controls into a request, runs NewDataSet on it and closes the dialog with the
 * outcome. MakeNewDatabase wraps this: it shows the dialog modally, publishes it through
 * newDataDirForm meanwhile, and reports the result.
 */
#include "data/new_data_dir_form.h"

#include "data/db_tools.h"
#include "data/directory_tree.h"
#include "data/go_stop_light.h"
#include "data/zyn_alias.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "platform/ui/text_note.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace ledgrix::data {

namespace {

const QStringList memoLines = {
    QStringLiteral("To create a new set of data files, select the "),
    QStringLiteral("location from the components to the left.  If you "),
    QStringLiteral("want to create a new folder for the files, select "),
    QStringLiteral("the location where the folder is to be located "),
    QStringLiteral("and then click the checkbox and enter the "),
    QStringLiteral("folder name in the space provided."),
    QString(),
    QStringLiteral("The stop/go light below will turn red if you select "),
    QStringLiteral("a directory which already contains a set of data "),
    QStringLiteral("files. If you select a directory which contains "),
    QStringLiteral("data files you can only proceed if you select to "),
    QStringLiteral("create a new folder, otherwise you will have to "),
    QStringLiteral("select a different location for the new data files."),
};

// The full path of the directory chosen in the tree, which shows only names.
QString chosenPathText(const QString& directory)
{
    return QStringLiteral("Directory: ") + QDir::toNativeSeparators(directory);
}

}  // namespace

TnewDataDirForm::TnewDataDirForm(TDBTools& tools, QWidget* owner) : QDialog(owner), m_tools(tools)
{
    setObjectName(QStringLiteral("newDataDirForm"));
    setWindowTitle(QStringLiteral("Create New Data Files"));
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for
    // again, so the ways out are Create, Cancel and Esc.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    newDirO = new DirectoryTree(this);
    newDirO->setObjectName(QStringLiteral("newDirO"));
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    ui::setNoteLines(*Memo1, memoLines);
    Memo1->setEnabled(false);

    gostop = new GoStopLight(this);
    dirContains = new QLabel(QStringLiteral("Existing QuorvaLX Data Directory"), this);
    dirContains->setObjectName(QStringLiteral("dirContains"));

    makeNewDirCB = new QCheckBox(QStringLiteral("Create a new folder named:"), this);
    makeNewDirCB->setObjectName(QStringLiteral("makeNewDirCB"));
    newDirNameEdit = new QLineEdit(this);
    newDirNameEdit->setObjectName(QStringLiteral("newDirNameEdit"));
    changeAlias = new QCheckBox(QStringLiteral("Set alias to new dataset directory"), this);
    changeAlias->setObjectName(QStringLiteral("changeAlias"));
    changeAlias->setChecked(true);
    CopyStateCB = new QCheckBox(QStringLiteral("Copy current state tax files to new directory"), this);
    CopyStateCB->setObjectName(QStringLiteral("CopyStateCB"));

    cStatPanel = new QWidget(this);
    cStatPanel->setObjectName(QStringLiteral("cStatPanel"));
    auto* copyLayout = new QHBoxLayout(cStatPanel);
    copyLayout->setContentsMargins(0, 0, 0, 0);
    copyLayout->addWidget(new QLabel(QStringLiteral("Copy progress"), cStatPanel));
    ProgressBar1 = new QProgressBar(cStatPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The range matches the percentages that the progress callback in createBtnClick receives, so
    // they can be set unscaled.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    copyLayout->addWidget(ProgressBar1, 1);

    createBtn = new QPushButton(QStringLiteral("&Create"), this);
    createBtn->setObjectName(QStringLiteral("createBtn"));
    // Stays disabled until FormShow has run newDirOChange and m_choice knows whether the starting
    // directory can be used.
    createBtn->setEnabled(false);
    cancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    chosenPath = new QLabel(this);
    chosenPath->setObjectName(QStringLiteral("chosenPath"));
    chosenPath->setWordWrap(true);
    chosenPath->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* left = new QVBoxLayout;
    left->addWidget(chosenPath);
    left->addWidget(newDirO, 1);
    left->addWidget(DriveComboBox1);

    auto* lightRow = new QHBoxLayout;
    lightRow->addWidget(gostop);
    lightRow->addWidget(dirContains, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(Memo1, 1);
    right->addLayout(lightRow);
    right->addWidget(makeNewDirCB);
    right->addWidget(newDirNameEdit);
    right->addWidget(changeAlias);
    right->addWidget(CopyStateCB);
    right->addWidget(cStatPanel);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(createBtn);
    buttons->addWidget(cancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);

    gostop->setGreen(false);
    // The tree starts at the user's home, where a user may make folders.
    DirectoryTree::fillDriveBox(*DriveComboBox1, QDir::homePath());
    // The tree is moved before directoryChanged is connected, so newDirOChange does not run here.
    // The path label is therefore set by hand, and m_choice gets its first directory in FormShow.
    newDirO->setDirectory(QDir::homePath());
    chosenPath->setText(chosenPathText(newDirO->directory()));

    connect(newDirO, &DirectoryTree::directoryChanged, this, &TnewDataDirForm::newDirOChange);
    // activated and clicked come only from the user, not from code that changes the control. Code
    // that sets one of these controls must update m_choice or the panel itself, as FormShow does.
    connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    connect(makeNewDirCB, &QCheckBox::clicked, this, [this] { makeNewDirCBClick(); });
    // textChanged, unlike clicked, also fires when code alters the text, which is why the places
    // that clear the edit block its signals.
    connect(newDirNameEdit, &QLineEdit::textChanged, this, [this] { newDirNameEditChange(); });
    connect(CopyStateCB, &QCheckBox::clicked, this, [this] { CopyStateCBClick(); });
    connect(createBtn, &QPushButton::clicked, this, [this] { createBtnClick(); });
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Key preview: the form sees every key released in its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // The size is fixed at what the layout wants, but at least 427 by 368: a hint of 400 by 500
    // gives 427 by 500.
    setFixedSize(sizeHint().expandedTo(QSize(427, 368)));
}

TnewDataDirForm::~TnewDataDirForm() = default;

void TnewDataDirForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Watches the child controls for FormKeyUp without consuming keys, so typing in the name edit
// works as usual.
bool TnewDataDirForm::eventFilter(QObject* watched, QEvent* event)
{
    // A release counts once, and only for a key pressed in the form: not the
    // release of the Esc that closed a box over it.
    if (event->type() == QEvent::KeyPress)
        m_presses.pressed(*static_cast<QKeyEvent*>(event));
    else if (event->type() == QEvent::KeyRelease && m_presses.released(*static_cast<QKeyEvent*>(event)))
        FormKeyUp(static_cast<QKeyEvent*>(event)->key());
    return QDialog::eventFilter(watched, event);
}

// Puts the dialog into its starting state. m_choice has to be reset along with the controls,
// because neither setChecked nor the blocked clear reaches the handlers.
void TnewDataDirForm::FormShow()
{
    newDirO->setFocus();
    {
        const QSignalBlocker blocker(newDirNameEdit);
        newDirNameEdit->clear();
    }
    newDirNameEdit->setEnabled(false);
    makeNewDirCB->setChecked(false);
    // Also empties the folder name held in m_choice. It precedes newDirOChange, which sets the
    // button and the light from the result.
    m_choice.setMakeNewFolder(false);
    newDirOChange(newDirO->directory());
    cStatPanel->setVisible(false);
    // Without the alias there is no current data set to copy state tables from, so the option is
    // withdrawn.
    if (!db::defaultSession().aliasExists(zynAlias())) {
        CopyStateCB->setChecked(false);
        CopyStateCB->setEnabled(false);
    }
}

void TnewDataDirForm::newDirOChange(const QString& directory)
{
    // Tests whether the directory already holds a data set; the button and the light below depend
    // on that answer, so this comes first.
    m_choice.selectDirectory(directory);
    chosenPath->setText(chosenPathText(directory));
    updateCreateButton();
    StopGoLight();
}

void TnewDataDirForm::DriveComboBox1Change()
{
    // m_choice is not touched here; it follows through newDirOChange when the tree reports its new
    // directory.
    newDirO->setDirectory(DriveComboBox1->currentText());
    newDirO->setFocus();
}

// Ticking the box moves the decision from the directory to the folder name. In a directory that
// holds a data set, Create stays disabled and the light red until a name is typed; in a free
// directory, ticking disables Create while the name is empty, though the light stays green.
void TnewDataDirForm::makeNewDirCBClick()
{
    const bool ticked = makeNewDirCB->isChecked();
    m_choice.setMakeNewFolder(ticked);
    newDirNameEdit->setEnabled(ticked);
    if (ticked) {
        newDirNameEdit->setFocus();
    } else {
        // setMakeNewFolder(false) has already dropped the name, so the clear need not run
        // newDirNameEditChange as well.
        const QSignalBlocker blocker(newDirNameEdit);
        newDirNameEdit->clear();
        newDirO->setFocus();
    }
    updateCreateButton();
    StopGoLight();
}

void TnewDataDirForm::newDirNameEditChange()
{
    m_choice.setFolderName(newDirNameEdit->text());
    updateCreateButton();
    StopGoLight();
}

void TnewDataDirForm::CopyStateCBClick() { cStatPanel->setVisible(CopyStateCB->isChecked()); }

void TnewDataDirForm::createBtnClick()
{
    NewDataSetRequest request;
    request.directory = m_choice.directory();
    request.makeNewFolder = makeNewDirCB->isChecked();
    request.folderName = newDirNameEdit->text();
    // A disabled box never counts as ticked, so no copy is requested when there is no alias.
    request.copyStateFiles = CopyStateCB->isEnabled() && CopyStateCB->isChecked();
    request.changeAlias = changeAlias->isChecked();

    NewDataSet builder(m_tools);
    // Copying runs on this thread, so events are processed here to let the bar repaint. The
    // percentage starts again at 0 for each table copied.
    auto progress = [this](int percent) {
        ProgressBar1->setValue(percent);
        ui::processEvents();
    };
    bool created = false;
    try {
        created = builder.create(request, progress);
    } catch (const std::exception& e) {
        // The final opening failed in its layout check: the tables stand as made.
        ui::showError(failureMessage(e));
        created = builder.succeeded();
    }
    // The dialog closes on failure too. Accepted depends on the tables alone: if all were made but
    // copying the state tables failed, the result is still Accepted, with the alias left unmoved.
    done(created ? QDialog::Accepted : QDialog::Rejected);
}

// Releasing W shows the form's object name in the status bar, also when the W was typed into the
// folder name.
void TnewDataDirForm::FormKeyUp(int key)
{
    if (key == Qt::Key_W)
        StatusBar1->showMessage(objectName());
}

void TnewDataDirForm::StopGoLight()
{
    gostop->setGreen(m_choice.greenLight());
    dirContains->setText(m_choice.lightText());
}

// The tree goes first because it can refuse the directory; the drive box then keeps its old
// contents. Refilling the box does not call DriveComboBox1Change, which answers only to a user's
// pick.
bool TnewDataDirForm::selectDirectory(const QString& directory)
{
    if (!newDirO->setDirectory(directory))
        return false;
    DirectoryTree::fillDriveBox(*DriveComboBox1, directory);
    return true;
}

void TnewDataDirForm::updateCreateButton() { createBtn->setEnabled(m_choice.createEnabled()); }

bool MakeNewDatabase(bool /*fromMenu*/, QWidget* owner)
{
    auto form = std::make_unique<TnewDataDirForm>(DBTools(), owner);
    // A plain pointer to a form that the unique_ptr owns, so it must be cleared on both ways out
    // before the form is destroyed.
    newDataDirForm = form.get();
    int result = QDialog::Rejected;
    try {
        result = ui::showModal(*form, [&form] { return form->exec(); });
    } catch (...) {
        // Cleared before rethrowing, since unwinding destroys the form and would leave the global
        // dangling.
        newDataDirForm = nullptr;
        throw;
    }
    const bool created = result != QDialog::Rejected;
    ui::showInformation(created ? QStringLiteral("Data files were created")
                                : QStringLiteral("New data files were not created"));
    newDataDirForm = nullptr;
    return created;
}

bool TnewDataDirForm::lightIsGreen() const { return gostop->isGreen(); }

}  // namespace ledgrix::data
