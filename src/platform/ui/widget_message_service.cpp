#include "platform/ui/widget_message_service.h"

#include "platform/db/database.h"
#include "platform/ui/choice_box.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/app_services.h"
#include "platform/ui/tab_order.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QScreen>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace ledgrix::ui {

namespace {

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesCancel: return QMessageBox::Yes | QMessageBox::Cancel;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The first button is the default one, as the program's boxes have it.
QMessageBox::StandardButton defaultOf(Buttons buttons) {
    if (buttons == Buttons::RetryCancel) return QMessageBox::Retry;
    return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? QMessageBox::Ok : QMessageBox::Yes;
}

Answer answerOf(int button, Buttons buttons) {
    switch (button) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Retry: return Answer::Retry;
    default: break;
    }
    // Closed without a button: the box's harmless answer.
    if (buttons == Buttons::Ok) return Answer::Ok;
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

// The window a box or a modal dialog was opened from, given the focus back
// when it closes: the window system may leave no window active once a modal
// window is gone, and then no key reaches the program until the clerk clicks.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* opener)
        : m_window(opener ? opener->window() : nullptr), m_focus(m_window ? m_window->focusWidget() : nullptr) {}
    ~FocusReturn() {
        if (!m_window || !m_window->isVisible()) return;
        if (m_focus && m_focus->isVisible() && m_focus->isEnabled()) m_focus->setFocus(Qt::ActiveWindowFocusReason);
        m_window->activateWindow();
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

// Keys typed ahead while a box that only tells (its one button OK) is up: a
// printable key, Space among them, presses nothing in the box, where Space
// would press OK before the clerk read it; the box closes by Enter, Esc or a
// click. Once it is closed, the keys go in the order typed to the control
// that has the focus again, so that nothing the clerk typed is lost.
class TypedAhead final : public QObject {
public:
    explicit TypedAhead(QWidget& box) : m_box(&box) { qApp->installEventFilter(this); }
    ~TypedAhead() override { qApp->removeEventFilter(this); }
    TypedAhead(const TypedAhead&) = delete;
    TypedAhead& operator=(const TypedAhead&) = delete;

    // Sends the kept keys, press and release, to the control with the focus
    // in `window` (the one the box was opened from), or in the active window.
    void deliver(QWidget* window) {
        qApp->removeEventFilter(this);
        QPointer<QWidget> target = window && window->focusWidget() ? window->focusWidget() : QApplication::focusWidget();
        for (const Typed& key : m_typed) {
            if (!target) break;
            QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
            QApplication::sendEvent(target, &press);
            if (!target) break;
            QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
            QApplication::sendEvent(target, &release);
        }
        m_typed.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!m_box || !widget || widget->window() != m_box.data()) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (!typesText(*key)) return false;
        if (event->type() == QEvent::KeyPress) m_typed.push_back({key->key(), key->modifiers(), key->text()});
        return true;
    }

private:
    struct Typed {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    static bool typesText(const QKeyEvent& key) {
        if (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;  // Alt marks an access key
        return key.text().size() == 1 && key.text().at(0).isPrint();
    }

    QPointer<QWidget> m_box;
    std::vector<Typed> m_typed;
};

// The window the clerk works in: the modal one on top, else the active one,
// else (no window active yet, as while the program starts) the main window on
// the screen.
QWidget* workingWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Window) return window;
    return nullptr;
}

}  // namespace

WidgetMessageService::WidgetMessageService(const QString& applicationTitle) : m_title(applicationTitle) {}

QString WidgetMessageService::applicationTitle() const {
    return m_title.isEmpty() ? QGuiApplication::applicationDisplayName() : m_title;
}

QString WidgetMessageService::displayText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

namespace {

// The widest a message box grows on `screen`: QMessageBox keeps to this width
// and cuts a label wider still.
int widestBox(const QScreen* screen) {
    const int screenWidth = screen ? screen->availableGeometry().width() : 800;
    return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
}

// `word` cut into pieces that fit `room`, at a path separator where one fits.
QStringList cutWord(const QString& word, const QFontMetrics& metrics, int room) {
    QStringList pieces;
    QString rest = word;
    while (metrics.horizontalAdvance(rest) > room) {
        qsizetype fits = 1;
        while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= room) ++fits;
        const qsizetype separator = std::max(rest.lastIndexOf(u'/', fits - 1), rest.lastIndexOf(u'\\', fits - 1));
        const qsizetype cut = separator > 0 ? separator + 1 : fits;
        pieces << rest.left(cut);
        rest = rest.mid(cut);
    }
    pieces << rest;
    return pieces;
}

// `line` as lines that fit `room`, broken between words; a word too long for
// a line of its own is cut.
QStringList wrapLine(const QString& line, const QFontMetrics& metrics, int room) {
    if (metrics.horizontalAdvance(line) <= room) return {line};
    QStringList lines;
    QString current;
    for (const QString& word : line.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = current.isEmpty() ? word : current + u' ' + word;
        if (metrics.horizontalAdvance(longer) <= room) {
            current = longer;
            continue;
        }
        if (!current.isEmpty()) lines << current;
        const QStringList pieces = cutWord(word, metrics, room);
        lines << pieces.mid(0, pieces.size() - 1);
        current = pieces.back();
    }
    if (!current.isEmpty()) lines << current;
    return lines;
}

}  // namespace

void WidgetMessageService::keepLinesWhole(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || label->text().isEmpty()) return;
    // The room the label has in the widest box: the box less its margins, the
    // icon and the space beside it.
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
    const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    const auto* grid = qobject_cast<const QGridLayout*>(box.layout());
    int spacing = grid ? grid->horizontalSpacing() : -1;
    if (spacing < 0) spacing = box.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &box);
    const QMargins labelMargins = label->contentsMargins();
    const int frame = labelMargins.left() + labelMargins.right() + label->margin() * 2 + 2;
    const int room = widestBox(screen) - margins.left() - margins.right() - (icon ? icon->sizeHint().width() : 0) -
                     std::max(spacing, 0) - frame - 8;
    // Each line the text breaks stays a line; one too wide is wrapped at a word.
    const QFontMetrics metrics = label->fontMetrics();
    QStringList lines;
    for (const QString& line : label->text().split(u'\n')) lines << wrapLine(line, metrics, room);
    int longest = 0;
    for (const QString& line : lines) longest = std::max(longest, metrics.horizontalAdvance(line));
    box.setText(lines.join(u'\n'));
    // The label as wide as its longest line, so that the box does not wrap it
    // again at its own narrower width.
    label->setMinimumWidth(longest + frame);
}

std::unique_ptr<QMessageBox> WidgetMessageService::makeBox(const MessageBox& box, QWidget* parent) const {
    auto mb = std::make_unique<QMessageBox>(iconOf(box.kind), box.caption.isEmpty() ? applicationTitle() : box.caption,
                                            displayText(box.text), buttonsOf(box.buttons), parent);
    keepLinesWhole(*mb);
    return mb;
}

Answer WidgetMessageService::show(const MessageBox& box) {
    QWidget* parent = workingWindow();
    const QPointer<QWidget> opener = parent;
    std::optional<TypedAhead> typed;
    const Answer answer = [&] {
        const FocusReturn back(parent);
        const std::unique_ptr<QMessageBox> shown = makeBox(box, parent);
        if (box.buttons == Buttons::Ok) typed.emplace(*shown);
        return showBox(box, *shown);
    }();
    if (typed) typed->deliver(opener ? opener->window() : nullptr);
    return answer;
}

Answer WidgetMessageService::showBox(const MessageBox& box, QMessageBox& mb) {
    mb.setDefaultButton(defaultOf(box.buttons));
    // Cancel and Retry reached by a letter, as Yes and No are.
    for (const auto& [standard, caption] : {std::pair{QMessageBox::Cancel, "&Cancel"}, {QMessageBox::Retry, "&Retry"}})
        if (QAbstractButton* button = mb.button(standard)) button->setText(QString::fromLatin1(caption));
    // A box that names what its buttons do: the texts in the buttons' order.
    const QStringList& texts = shownButtonTexts();
    QList<QMessageBox::StandardButton> order;
    for (const QMessageBox::StandardButton b : {QMessageBox::Retry, QMessageBox::Yes, QMessageBox::Ok,
                                                QMessageBox::No, QMessageBox::Cancel})
        if (buttonsOf(box.buttons) & b)
            order << b;
    for (qsizetype i = 0; i < texts.size() && i < order.size(); ++i)
        if (QAbstractButton* button = mb.button(order[i])) {
            button->setText(texts[i]);
            button->setIcon(QIcon());  // the standard button's icon would say Yes or No
        }
    return answerOf(mb.exec(), box.buttons);
}

int WidgetMessageService::showModal(QObject& dialog, const std::function<int()>& exec) {
    auto* widget = qobject_cast<QWidget*>(&dialog);
    QWidget* opener = workingWindow();
    if (!opener || opener == widget) opener = widget ? widget->parentWidget() : nullptr;
    const FocusReturn back(opener);
    if (widget) setReadingTabOrder(widget);
    return exec();
}

void offerRetryWhenBusy() {
    db::setBusyRetryHook([](const QString& text) {
        return showWarning(text, Buttons::RetryCancel) == Answer::Retry;
    });
}

WidgetMessageService& installWidgetServices(const QString& applicationTitle) {
    static WidgetMessageService service;
    service.setApplicationTitle(applicationTitle);
    installMessageService(&service);
    BusyCursor::setHooks([] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); },
                         [] { QGuiApplication::restoreOverrideCursor(); });
    setProcessEventsHook([] { QCoreApplication::processEvents(); });
    offerRetryWhenBusy();
    ignoreUnmarkedAltChords();
    return service;
}

}  // namespace ledgrix::ui
