#include "platform/report/report_definition.h"

namespace ledgrix::report {

Item label(Rect rect, const QString& text, const Font& font, Align align) {
    Item item;
    item.kind = ItemKind::Text;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.align = align;
    return item;
}

Item dataField(Rect rect, const QString& field, const QString& mask, const Font& font, Align align) {
    Item item;
    item.kind = ItemKind::Field;
    item.rect = rect;
    item.field = field;
    item.mask = mask;
    item.font = font;
    item.align = align;
    return item;
}

Item computedText(Rect rect, std::function<QString(BandPrint&)> compute, const Font& font, Align align) {
    Item item;
    item.kind = ItemKind::Computed;
    item.rect = rect;
    item.compute = std::move(compute);
    item.font = font;
    item.align = align;
    return item;
}

Item memo(Rect rect, const QString& text, const Font& font) {
    Item item = label(rect, text, font);
    item.autoStretch = true;
    return item;
}

Item hRule(int x, int y, int width, int penWidth) {
    Item item;
    item.kind = ItemKind::HLine;
    item.rect = Rect{x, y, width, 0};
    item.penWidth = penWidth;
    return item;
}

Item vRule(int x, int y, int height, int penWidth) {
    Item item;
    item.kind = ItemKind::VLine;
    item.rect = Rect{x, y, 0, height};
    item.penWidth = penWidth;
    return item;
}

Item box(Rect rect, int penWidth) {
    Item item;
    item.kind = ItemKind::Box;
    item.rect = rect;
    item.penWidth = penWidth;
    return item;
}

Item& Band::add(Item item, const QString& itemName) {
    if (!itemName.isEmpty())
        item.name = itemName;
    items.push_back(std::move(item));
    return items.back();
}

Band& Band::addChild(Band child) {
    children.push_back(std::move(child));
    return children.back();
}

}  // namespace ledgrix::report
