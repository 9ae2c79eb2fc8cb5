#pragma once
// A message service for runs without a user: answers every box with OK (Yes
// for a question), counts them and keeps the last text.

#include "platform/ui/message_service.h"

#include <functional>

namespace ledgrix::bench {

class QuietMessages final : public ui::MessageService {
public:
    ui::Answer show(const ui::MessageBox& box) override {
        ++shown;
        last = box.text;
        if (qEnvironmentVariableIsSet("LEDGRIX_BENCH_MESSAGES")) qWarning("message: %s", qPrintable(box.text));
        return box.buttons == ui::Buttons::YesNo || box.buttons == ui::Buttons::YesCancel ? ui::Answer::Yes
                                                                                          : ui::Answer::Ok;
    }
    int showModal(QObject&, const std::function<int()>&) override { return 0; }
    int shown = 0;
    QString last;
};

}  // namespace ledgrix::bench
