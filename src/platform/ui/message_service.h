#pragma once
// Every message box and every modal show of the program goes through the one
// MessageService installed now. The program installs the widget service at
// start-up; tests install a ScriptedMessageService. With none installed, a box
// throws std::logic_error (an unexpected box in a test fails it).

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class QObject;

namespace ledgrix::ui {

enum class MessageKind { Error, Warning, Information, Confirmation };
enum class Buttons { Ok, OkCancel, YesNo, YesCancel, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct MessageBox {
    MessageKind kind = MessageKind::Information;
    QString text;
    Buttons buttons = Buttons::Ok;
    QString caption;  // empty: the application's title
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Answer show(const MessageBox& box) = 0;
    // Shows `dialog` modally: `exec` runs its modal loop and returns its result
    // code (1 accepted, 0 rejected).
    virtual int showModal(QObject& dialog, const std::function<int()>& exec) = 0;
};

MessageService& messages();
// Installs a service (not owned); returns the one it replaces. nullptr: none.
MessageService* installMessageService(MessageService* service);

// Shorthands the program uses.
void showError(const QString& text, const QString& caption = QString());
void showInformation(const QString& text, const QString& caption = QString());
Answer showWarning(const QString& text, Buttons buttons = Buttons::Ok, const QString& caption = QString());
Answer confirm(const QString& text, Buttons buttons = Buttons::YesNo, const QString& caption = QString());
int showModal(QObject& dialog, const std::function<int()>& exec);

// Scripted service for tests: boxes must come in the scripted order with the
// exact kind and text; each gets its scripted answer. Modal shows are matched
// by the dialog's class name (QObject::metaObject()->className()) and handled by
// a callback that may drive the dialog and returns the result code. Anything
// unexpected is recorded in failures() and answered Cancel/No/0.
class ScriptedMessageService final : public MessageService {
public:
    ScriptedMessageService();
    ~ScriptedMessageService() override;  // reinstalls the previous service

    void expect(MessageKind kind, const QString& text, Answer answer = Answer::Ok);
    void expectModal(const QString& className, std::function<int(QObject&)> handler);
    // Every box and modal show that came, in order, as "Kind: text" / "Modal: Class".
    const std::deque<QString>& log() const { return m_log; }
    // The boxes that came, in order, with their buttons and captions.
    const std::deque<MessageBox>& boxes() const { return m_boxes; }
    // Unexpected boxes, mismatches and expectations that never came.
    QStringList failures() const;
    bool allSatisfied() const { return failures().isEmpty(); }
    // Forgets expectations, log and failures (a test that has checked them).
    void clear();

    Answer show(const MessageBox& box) override;
    int showModal(QObject& dialog, const std::function<int()>& exec) override;

private:
    struct Expected;
    std::deque<std::unique_ptr<Expected>> m_expected;
    std::deque<QString> m_log;
    std::deque<MessageBox> m_boxes;
    QStringList m_failures;
    MessageService* m_previous = nullptr;
};

QString kindName(MessageKind kind);

}  // namespace ledgrix::ui
