/*
 * Draws a light as a label whose style sheet setGreen replaces.
 */
#include "data/go_stop_light.h"

namespace ledgrix::data {

GoStopLight::GoStopLight(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("gostop"));
    setFixedSize(15, 15);
}

void GoStopLight::setGreen(bool green)
{
    m_green = green;
    // The 7px radius rounds the 15 by 15 label.
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040; border-radius: 7px;")
                      .arg(green ? QStringLiteral("#00c000") : QStringLiteral("#e00000")));
}

}  // namespace ledgrix::data
