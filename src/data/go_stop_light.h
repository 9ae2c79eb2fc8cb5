#pragma once
// The round light of the data directory dialogs: green when the directory
// chosen can be used, red when it cannot.

#include <QLabel>

namespace ledgrix::data {

class GoStopLight final : public QLabel {
public:
    // Named "gostop", 15 by 15; unlit until the first setGreen.
    explicit GoStopLight(QWidget* parent = nullptr);

    void setGreen(bool green);
    bool isGreen() const { return m_green; }

private:
    bool m_green = false;
};

}  // namespace ledgrix::data
