#include "elements/NimHorizRule.h"

#include <QColor>
#include <QPainter>

namespace {
const QColor kShadow(0x55, 0x55, 0x55);
const QColor kHighlight(0xEE, 0xEE, 0xEE);
} // namespace

NimHorizRule::NimHorizRule(const ElementLine& line, NimWind* parent)
    : NimBasicWindow(line, parent)
{
}

NimHorizRule::~NimHorizRule() = default;

std::string NimHorizRule::GetValueText(int) const
{
    return {};
}

void NimHorizRule::paintEvent(QPaintEvent* event)
{
    NimBasicWindow::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(0, 0, width(), 1, kShadow);
    painter.fillRect(0, 1, width(), 1, kHighlight);
}
