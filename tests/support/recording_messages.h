#pragma once
// Records every box instead of matching a script, answering OK: for tests of
// boxes whose text carries the storage engine's own message.

#include "platform/ui/message_service.h"

#include <functional>
#include <vector>

namespace ledgrix::test {

class RecordingMessages final : public ui::MessageService {
public:
    RecordingMessages() : m_previous(ui::installMessageService(this)) {}
    ~RecordingMessages() override { ui::installMessageService(m_previous); }
    RecordingMessages(const RecordingMessages&) = delete;
    RecordingMessages& operator=(const RecordingMessages&) = delete;

    ui::Answer show(const ui::MessageBox& box) override {
        boxes.push_back(box);
        return ui::Answer::Ok;
    }
    int showModal(QObject&, const std::function<int()>&) override { return 0; }

    std::vector<ui::MessageBox> boxes;

private:
    ui::MessageService* m_previous;
};

}  // namespace ledgrix::test
