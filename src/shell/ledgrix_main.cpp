/*
 * Lays out the main window, turns the table from mainMenu() into Qt menus and passes a chosen
 * command to a CommandRunner, with the window as the host the command calls back. The first show
 * centres the window and queues FormShow, so the start-up runs from the event loop and not inside
 * the show event. One timer redraws the clock each second, another has TicklerForm look for
 * reminders. Esc, the exit command and the close button meet in FileExitOptionClick, which closes
 * the data before the window.
 */
#include "shell/ledgrix_main.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/zyn_alias.h"
#include "platform/db/errors.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_dates.h"
#include "shell/tickler_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace ledgrix::shell {

namespace {

QString withSeparator(QString directory) {
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

const QColor maroon(128, 0, 0);

}  // namespace

// Needs the application name to be set beforehand: Qt builds the AppLocalDataLocation path from
// it, so a call before setApplicationName would give another directory.
StartupSettings StartupSettings::defaults() {
    StartupSettings settings;
    settings.programFile = QCoreApplication::applicationFilePath();
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    settings.programDirectory = withSeparator(userData);
    return settings;
}

QString TLedgrixMain::captionForVersion(const QString& fileVersion) {
    // Without its last number; no "." at all leaves nothing.
    const qsizetype lastDot = fileVersion.lastIndexOf(QLatin1Char('.'));
    QString version = lastDot < 0 ? QString() : fileVersion.left(lastDot);
    // Start of the last number left. In "1.7.923" the last dot is at 3, so the number starts at 4,
    // and its 7 - 4 = 3 characters earn the "0"; "1.7.1015" has 4 and stays. Without a dot, -1 + 1
    // gives 0, the start of the text.
    const qsizetype partStart = version.lastIndexOf(QLatin1Char('.')) + 1;
    if (version.size() - partStart == 3)
        version.insert(partStart, QLatin1Char('0'));
    return QStringLiteral("QuorvaSeries Ledgrix Software for Windows - v") + version;
}

// The window is built before m_mainHint is set, because that needs MainStatusBar to exist. The
// reminder timer is only prepared here and waits for startTicklerTimer(), while the clock starts
// at once.
TLedgrixMain::TLedgrixMain(StartupSettings settings, QWidget* parent)
    : QMainWindow(parent), m_settings(std::move(settings)) {
    setObjectName(QStringLiteral("ledgrixMain"));
    ui::actOnOwnKeyReleases(*this);
    buildWindow();
    buildMenu();
    m_mainHint.setBar(MainStatusBar);

    TicklerTimer = new QTimer(this);
    TicklerTimer->setObjectName(QStringLiteral("TicklerTimer"));
    TicklerTimer->setInterval(30000);
    connect(TicklerTimer, &QTimer::timeout, this, &TLedgrixMain::TicklerEventTimer);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &TLedgrixMain::updateClock);
    m_clockTimer->start();
    updateClock();
}

TLedgrixMain::~TLedgrixMain() = default;

void TLedgrixMain::buildWindow() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The alias panel across the top, the clock at its right.
    auto* aliasBar = new QWidget(central);
    aliasBar->setFixedHeight(25);
    auto* aliasLayout = new QHBoxLayout(aliasBar);
    aliasLayout->setContentsMargins(4, 0, 4, 0);
    aliasPanel = new QLabel(QStringLiteral("Alias Location:"), aliasBar);
    aliasPanel->setObjectName(QStringLiteral("aliasPanel"));
    QPalette text = aliasPanel->palette();
    text.setColor(QPalette::WindowText, maroon);
    aliasPanel->setPalette(text);
    aliasPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* dateTimeLabel = new QLabel(QStringLiteral("Date/Time:"), aliasBar);
    dateTimeLabel->setVisible(false);
    RzClockStatus1 = new QLabel(aliasBar);
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    RzClockStatus1->setPalette(text);
    QFont bold = RzClockStatus1->font();
    bold.setBold(true);
    RzClockStatus1->setFont(bold);
    RzClockStatus1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    aliasLayout->addWidget(aliasPanel, 1);
    aliasLayout->addWidget(dateTimeLabel);
    aliasLayout->addWidget(RzClockStatus1);
    outer->addWidget(aliasBar);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(true);
    verlabel = new QLabel(QStringLiteral(LEDGRIX_VERSION), Panel1);
    verlabel->setObjectName(QStringLiteral("verlabel"));
    verlabel->setVisible(false);
    // The bar sits in Panel1's layout and is not handed to setStatusBar(). Use MainStatusBar to
    // reach it: QMainWindow::statusBar() would create a second, empty bar.
    MainStatusBar = new QStatusBar(Panel1);
    MainStatusBar->setObjectName(QStringLiteral("MainStatusBar"));
    MainStatusBar->setSizeGripEnabled(false);
    panelLayout->addWidget(Image1, 1);
    panelLayout->addWidget(MainStatusBar);
    outer->addWidget(Panel1, 1);

    central->setFixedSize(672, 434);
    setCentralWidget(central);
    // Ties the window to its layout's size hint; with the central widget fixed at 672 x 434 the
    // user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TLedgrixMain::buildMenu() {
    zynmenu = new QMenuBar(this);
    zynmenu->setObjectName(QStringLiteral("zynmenu"));
    // A std::function and not a plain lambda, since the body calls itself by name to fill nested
    // submenus.
    std::function<void(QMenu*, const std::vector<MenuItem>&)> fill = [&](QMenu* menu, const std::vector<MenuItem>& items) {
        for (const MenuItem& entry : items) {
            if (entry.separator) {
                menu->addSeparator();
            } else if (!entry.children.empty()) {
                QMenu* sub = menu->addMenu(entry.caption);
                sub->menuAction()->setStatusTip(entry.hint);
                fill(sub, entry.children);
            } else {
                QAction* action = menu->addAction(entry.caption);
                action->setStatusTip(entry.hint);
                if (entry.command) {
                    // The pointer is kept by the connection after this loop ends. It stays valid
                    // because mainMenu() returns a reference to a static table that does not
                    // change once built.
                    const MenuCommand* command = &*entry.command;
                    action->setObjectName(command->handler);
                    connect(action, &QAction::triggered, this, [this, command] { runCommand(*command); });
                }
            }
        }
    };
    for (const MenuItem& top : mainMenu()) {
        QMenu* menu = zynmenu->addMenu(top.caption);
        menu->menuAction()->setStatusTip(top.hint);
        fill(menu, top.children);
    }
    setMenuBar(zynmenu);
}

void TLedgrixMain::updateClock() {
    const QDateTime now = QDateTime::currentDateTime();
    RzClockStatus1->setText(ui::longDate(ledgrix::fromQDate(now.date())) + QLatin1Char(' ') +
                            QLocale().toString(now.time(), QLocale::ShortFormat));
}

// The exception is stopped here because Qt does not support one passing out of a slot through its
// signal code.
void TLedgrixMain::runCommand(const MenuCommand& command) {
    try {
        CommandRunner(*this, *m_tableOps).run(command);
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
    }
}

void TLedgrixMain::runCommand(const QString& handler) {
    if (const MenuCommand* command = findCommand(handler))
        runCommand(*command);
}

// Null brings back the window's own table operations, so m_tableOps is not null when a command
// runs. The window does not own the object passed in, which must live as long as commands may use
// it.
void TLedgrixMain::setTableOps(TableOps* ops) {
    m_tableOps = ops ? ops : &m_defaultTableOps;
}

void TLedgrixMain::stopTicklerTimer() {
    TicklerTimer->stop();
}

// Starting a running timer restarts its interval, so the next check then comes a full 30 seconds
// later.
void TLedgrixMain::startTicklerTimer() {
    TicklerTimer->start();
}

void TLedgrixMain::showAliasLocation() {
    aliasPanel->setText(QStringLiteral("Alias Location:") + data::DBTools().GetAliasPath(data::zynAlias()));
}

void TLedgrixMain::reloadPreferences() {
    data::TUtilityProcForm::SetGlobalPreferences(GlobalPreferences, data::zynDataModule().CompanyTable);
}

void TLedgrixMain::terminateProgram() {
    // The window closes once the current step has returned to the event loop.
    m_terminationRequested = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TLedgrixMain::TicklerEventTimer() {
    try {
        if (TicklerForm)
            TicklerForm->CheckEvents(true);
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
    }
}

// The order matters. If CloseDB() throws, ExitRequested stays false and close() is not reached, so
// after Esc and the error box the window is still open. ExitRequested is set before close(), or
// the close event would call this method again.
void TLedgrixMain::FileExitOptionClick() {
    if (DatabaseOpened)
        data::DBTools().CloseDB();
    data::zynDataModule().StateIdList.clear();
    ExitRequested = true;
    close();
}

void TLedgrixMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event again when a hidden window is shown; the flag keeps centring and
    // start-up to the first one.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    // With 1920 x 1040 of free screen and a window of 672 x 460, the centres (959, 519) and (335,
    // 229) put the window at (624, 290).
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // After the window is on the screen, so that the start-up's boxes have an owner to centre on.
    QMetaObject::invokeMethod(this, &TLedgrixMain::FormShow, Qt::QueuedConnection);
}

// The close button arrives here with ExitRequested still false. When the exit step fails, the
// error is shown but the event is still accepted, so the window closes, unlike after Esc.
void TLedgrixMain::closeEvent(QCloseEvent* event) {
    if (!ExitRequested) {
        try {
            FileExitOptionClick();  // closes the window again, now with ExitRequested set
        } catch (const std::exception& e) {
            ui::showError(db::clerkText(e));
        }
    }
    event->accept();
}

void TLedgrixMain::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        try {
            FileExitOptionClick();
        } catch (const std::exception& e) {
            ui::showError(db::clerkText(e));
        }
        return;
    }
    // The modifiers must be exactly Ctrl: Ctrl+Shift+W goes on to the base class.
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier &&
        QGuiApplication::mouseButtons() == Qt::NoButton) {
        MainStatusBar->showMessage(objectName());
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

}  // namespace ledgrix::shell
