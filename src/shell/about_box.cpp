/*
 * Two dialogs tell the user which program file is running, from which folder and with which
 * database alias. The constructors build and wire the widgets, while the text that depends on the
 * running program waits for FormShow, which showEvent calls whenever the program itself shows the
 * dialog. TAboutBox hands the program file to its version component, and its More button runs
 * TMoreInfo as a child dialog. TMoreInfo takes its content from two free functions that need no
 * widgets.
 */
#include "shell/about_box.h"

#include "data/zyn_alias.h"
#include "platform/db/session.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::shell {

// absolutePath drops the file name and normally has no trailing separator, so one is added. The
// root already ends in one, hence the check: "/opt/app/prog" gives "/opt/app/", while "/prog"
// gives "/" and not "//".
QString programFolder(const QString& programFile) {
    QString folder = QDir::toNativeSeparators(QFileInfo(programFile).absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

// The session is asked for parameters only once it has confirmed the alias, so an unknown name
// yields an empty list here.
QStringList aliasParameterLines(const db::Session& session, const QString& alias) {
    return session.aliasExists(alias) ? session.aliasParams(alias) : QStringList();
}

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("About"));
    // CustomizeWindowHint switches off the default title bar buttons and only the title is asked
    // for again, so the dialog is left through CloseBtn or its key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setText(QStringLiteral("Ledgrix"));
    image->setAlignment(Qt::AlignCenter);
    QFont big = image->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    image->setFont(big);
    layout->addWidget(image);

    ProductName = new QLabel(QStringLiteral("Marrowick Software Ledgrix Software for Windows"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    Label7 = new QLabel(QStringLiteral("Internal Version Information"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    ProductLegalLabel = new QLabel(this);
    ProductLegalLabel->setObjectName(QStringLiteral("ProductLegalLabel"));
    layout->addWidget(ProductName);
    layout->addWidget(Label7);
    layout->addWidget(ProductLegalLabel);

    auto* versionRow = new QHBoxLayout;
    Label8 = new QLabel(QStringLiteral("File Version:"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    FileVersionLabel = new QLabel(this);
    FileVersionLabel->setObjectName(QStringLiteral("FileVersionLabel"));
    versionRow->addWidget(Label8);
    versionRow->addWidget(FileVersionLabel, 1);
    layout->addLayout(versionRow);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("&More"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    VerInfo = new TVersionInfo(this);
    VerInfo->setObjectName(QStringLiteral("VerInfo"));
    // The links are set up before FormShow names a file, so both labels are already known to
    // VerInfo by then.
    VerInfo->setLink(TVersionInfo::CtlLegalCopyRight, ProductLegalLabel);
    VerInfo->setLink(TVersionInfo::CtlFileVersion, FileVersionLabel);

    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox::BitBtn1Click);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The widgets were created with the dialog as parent, so Qt deletes them with it.
TAboutBox::~TAboutBox() = default;

void TAboutBox::FormShow() {
    VerInfo->SetFileName(QCoreApplication::applicationFilePath());
}

void TAboutBox::BitBtn1Click() {
    // The dialog lives on the stack, and the lambda refers to it, so it must not be kept beyond
    // this call.
    TMoreInfo more(this);
    ui::showModal(more, [&more] { return more.exec(); });
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they need no refill.
    if (!event->spontaneous())
        FormShow();
}

void TAboutBox::keyReleaseEvent(QKeyEvent* event) {
    // Escape goes through the button, so both ways of closing share one path. Ctrl+W shows the
    // dialog's object name in the status bar.
    if (event->key() == Qt::Key_Escape)
        CloseBtn->click();
    else if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        StatusBar1->showMessage(objectName());
    else
        QDialog::keyReleaseEvent(event);
}

TMoreInfo::TMoreInfo(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("MoreInfo"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("More Info"));
    auto* layout = new QVBoxLayout(this);
    auto* pathTitle = new QLabel(QStringLiteral("Current Executable Directory:"), this);
    ProgramPathLabel = new QLabel(this);
    ProgramPathLabel->setObjectName(QStringLiteral("ProgramPathLabel"));
    ProgramPathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* aliasTitle = new QLabel(QStringLiteral("Current Alias Parameters:"), this);
    InfoListBox = new QPlainTextEdit(this);
    InfoListBox->setObjectName(QStringLiteral("InfoListBox"));
    InfoListBox->setReadOnly(true);
    // Without frame and own background the read-only editor looks like plain text on the dialog,
    // yet still scrolls and can be copied from.
    InfoListBox->setFrameShape(QFrame::NoFrame);
    InfoListBox->setBackgroundRole(QPalette::Window);
    InfoListBox->viewport()->setAutoFillBackground(false);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    layout->addWidget(pathTitle);
    layout->addWidget(ProgramPathLabel);
    layout->addWidget(aliasTitle);
    layout->addWidget(InfoListBox, 1);
    layout->addWidget(OKButton, 0, Qt::AlignRight);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TMoreInfo::~TMoreInfo() = default;

void TMoreInfo::FormShow() {
    ProgramPathLabel->setText(programFolder(QCoreApplication::applicationFilePath()));
    // Clearing first keeps a second showing from appending the parameters twice.
    InfoListBox->clear();
    for (const QString& line : aliasParameterLines(db::defaultSession(), data::zynAlias()))
        InfoListBox->appendPlainText(line);
    OKButton->setFocus();
}

void TMoreInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TMoreInfo::keyReleaseEvent(QKeyEvent* event) {
    // Escape clicks OK, so the dialog ends as accepted on either path.
    if (event->key() == Qt::Key_Escape)
        OKButton->click();
    else
        QDialog::keyReleaseEvent(event);
}

}  // namespace ledgrix::shell
