/*
 * Routes message boxes and modal shows through one global service pointer and supplies a service
 * that plays a script. The shorthand functions build a MessageBox and hand it to the installed
 * service; with none installed they throw, naming the box or dialog. ScriptedMessageService
 * installs itself on construction, then takes one queued expectation at a time as boxes and
 * dialogs arrive. Expectations must be queued before the code that raises the boxes runs.
 * Mismatches are collected rather than thrown, so a run goes on with a harmless answer and
 * failures() tells the whole story afterwards.
 */
#include "platform/ui/message_service.h"

#include <QObject>
#include <QStringList>
#include <stdexcept>

namespace ledgrix::ui {

namespace {

// Not owned: whoever installs a service must keep it alive until another pointer replaces it.
MessageService* g_service = nullptr;

[[noreturn]] void noService(const QString& what) {
    throw std::logic_error(("No message service installed for " + what).toStdString());
}

QString boxLine(MessageKind kind, const QString& text) {
    return kindName(kind) + QStringLiteral(": ") + text;
}

Answer show(MessageKind kind, const QString& text, Buttons buttons, const QString& caption) {
    if (!g_service) noService(boxLine(kind, text));
    return g_service->show(MessageBox{kind, text, buttons, caption});
}

// The answer a box gets when nobody chose one: the button that does nothing.
Answer safeAnswer(Buttons buttons) {
    // A YesNo box has no Cancel button, so No stands in for it, and an Ok box can only give Ok. A
    // new Buttons value needs a case here and in offers().
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

bool offers(Buttons buttons, Answer answer) {
    switch (buttons) {
    case Buttons::Ok: return answer == Answer::Ok;
    case Buttons::OkCancel: return answer == Answer::Ok || answer == Answer::Cancel;
    case Buttons::YesNo: return answer == Answer::Yes || answer == Answer::No;
    case Buttons::YesCancel: return answer == Answer::Yes || answer == Answer::Cancel;
    case Buttons::YesNoCancel: return answer == Answer::Yes || answer == Answer::No || answer == Answer::Cancel;
    case Buttons::RetryCancel: return answer == Answer::Retry || answer == Answer::Cancel;
    }
    return false;
}

QString answerName(Answer answer) {
    switch (answer) {
    case Answer::Ok: return QStringLiteral("Ok");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    case Answer::Retry: return QStringLiteral("Retry");
    }
    return QString();
}

}  // namespace

QString kindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error: return QStringLiteral("Error");
    case MessageKind::Warning: return QStringLiteral("Warning");
    case MessageKind::Information: return QStringLiteral("Information");
    case MessageKind::Confirmation: return QStringLiteral("Confirmation");
    }
    return QString();
}

MessageService& messages() {
    if (!g_service) noService(QStringLiteral("a message box"));
    return *g_service;
}

// The caller keeps the returned pointer to restore it later, as ScriptedMessageService does with
// m_previous.
MessageService* installMessageService(MessageService* service) {
    MessageService* previous = g_service;
    g_service = service;
    return previous;
}

void showError(const QString& text, const QString& caption) {
    show(MessageKind::Error, text, Buttons::Ok, caption);
}

void showInformation(const QString& text, const QString& caption) {
    show(MessageKind::Information, text, Buttons::Ok, caption);
}

Answer showWarning(const QString& text, Buttons buttons, const QString& caption) {
    return show(MessageKind::Warning, text, buttons, caption);
}

Answer confirm(const QString& text, Buttons buttons, const QString& caption) {
    return show(MessageKind::Confirmation, text, buttons, caption);
}

// `exec` is handed on without being run; the service decides whether the modal loop starts at all.
int showModal(QObject& dialog, const std::function<int()>& exec) {
    if (!g_service)
        noService(QStringLiteral("Modal: ") + QString::fromLatin1(dialog.metaObject()->className()));
    return g_service->showModal(dialog, exec);
}

// --- ScriptedMessageService ------------------------------------------------

struct ScriptedMessageService::Expected {
    // Selects which fields count: a box uses kind, text and answer, a modal show uses text and
    // handler.
    bool modal = false;
    MessageKind kind = MessageKind::Information;
    QString text;  // box text, or the dialog's class name
    Answer answer = Answer::Ok;
    std::function<int(QObject&)> handler;

    QString describe() const {
        return modal ? QStringLiteral("Modal: ") + text : boxLine(kind, text);
    }
};

// m_previous is the last member declared, so the queues already exist when this object becomes the
// current service.
ScriptedMessageService::ScriptedMessageService() : m_previous(installMessageService(this)) {}

ScriptedMessageService::~ScriptedMessageService() {
    // Reinstall the previous service only while this one is still the current one.
    if (g_service == this) installMessageService(m_previous);
}

void ScriptedMessageService::expect(MessageKind kind, const QString& text, Answer answer) {
    auto e = std::make_unique<Expected>();
    e->kind = kind;
    e->text = text;
    e->answer = answer;
    m_expected.push_back(std::move(e));
}

void ScriptedMessageService::expectModal(const QString& className, std::function<int(QObject&)> handler) {
    auto e = std::make_unique<Expected>();
    e->modal = true;
    e->text = className;
    e->handler = std::move(handler);
    m_expected.push_back(std::move(e));
}

// Expectations still queued count as failures, so a call halfway through a script also reports
// those yet to come. The list is built afresh and m_failures stays as it is.
QStringList ScriptedMessageService::failures() const {
    QStringList all = m_failures;
    for (const auto& e : m_expected) all << QStringLiteral("Expected but never shown: ") + e->describe();
    return all;
}

void ScriptedMessageService::clear() {
    m_expected.clear();
    m_log.clear();
    m_boxes.clear();
    m_failures.clear();
}

Answer ScriptedMessageService::show(const MessageBox& box) {
    const QString line = boxLine(box.kind, box.text);
    m_log.push_back(line);
    m_boxes.push_back(box);
    // A modal expectation at the front stays queued here, since a box cannot have been meant for
    // it.
    if (m_expected.empty() || m_expected.front()->modal) {
        m_failures << QStringLiteral("Unexpected box: ") + line;
        return safeAnswer(box.buttons);
    }
    std::unique_ptr<Expected> e = std::move(m_expected.front());
    m_expected.pop_front();
    // A mismatch still uses up its expectation. With boxes A and B scripted and only B shown, B is
    // compared with A and fails, and B's own expectation remains to be reported as never shown.
    if (e->kind != box.kind || e->text != box.text) {
        // Both texts go into one arg() call, so a "%1" inside a box text is not taken for a
        // placeholder.
        m_failures << QStringLiteral("Expected %1, got %2").arg(e->describe(), line);
        return safeAnswer(box.buttons);
    }
    if (!offers(box.buttons, e->answer)) {
        m_failures << QStringLiteral("Scripted answer %1 is not a button of %2")
                          .arg(answerName(e->answer), line);
        return safeAnswer(box.buttons);
    }
    return e->answer;
}

int ScriptedMessageService::showModal(QObject& dialog, const std::function<int()>&) {
    const QString className = QString::fromLatin1(dialog.metaObject()->className());
    const QString line = QStringLiteral("Modal: ") + className;
    m_log.push_back(line);
    if (m_expected.empty() || !m_expected.front()->modal) {
        m_failures << QStringLiteral("Unexpected modal show: ") + className;
        return 0;
    }
    // Taken off the queue before the handler runs, so boxes the handler raises are matched against
    // the expectations that follow.
    std::unique_ptr<Expected> e = std::move(m_expected.front());
    m_expected.pop_front();
    if (e->text != className) {
        m_failures << QStringLiteral("Expected %1, got %2").arg(e->describe(), line);
        return 0;
    }
    return e->handler ? e->handler(dialog) : 0;
}

}  // namespace ledgrix::ui
