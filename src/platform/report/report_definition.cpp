/*
 * Builds the items and bands a report definition is made of. The public factories go through
 * placed, then textItem or stroke, and set only what their kind of item needs; the rest keeps the
 * defaults of Item, such as visible and not stretching. Nothing is measured or drawn here: masks
 * and compute functions are just stored until a generation lays out the band.
 */
#include "platform/report/report_definition.h"

namespace ledgrix::report {

namespace {

// An item of `kind` at `rect`.
Item placed(ItemKind kind, Rect rect) {
    Item item;
    item.kind = kind;
    item.rect = rect;
    return item;
}

// A text item of `kind` at `rect`, in `font` and `align`.
Item textItem(ItemKind kind, Rect rect, const Font& font, Align align) {
    Item item = placed(kind, rect);
    item.font = font;
    item.align = align;
    return item;
}

// A rule or frame of `kind` at `rect`, `penWidth` wide.
Item stroke(ItemKind kind, Rect rect, int penWidth) {
    Item item = placed(kind, rect);
    item.penWidth = penWidth;
    return item;
}

}  // namespace

Item label(Rect rect, const QString& text, const Font& font, Align align) {
    Item item = textItem(ItemKind::Text, rect, font, align);
    item.text = text;
    return item;
}

Item dataField(Rect rect, const QString& field, const QString& mask, const Font& font, Align align) {
    Item item = textItem(ItemKind::Field, rect, font, align);
    item.field = field;
    item.mask = mask;
    return item;
}

Item computedText(Rect rect, std::function<QString(BandPrint&)> compute, const Font& font, Align align) {
    Item item = textItem(ItemKind::Computed, rect, font, align);
    item.compute = std::move(compute);
    return item;
}

// The height in rect is a minimum: three lines at size 10 take 3 * 12 = 36 points even when rect
// is 20 high.
Item memo(Rect rect, const QString& text, const Font& font) {
    Item item = label(rect, text, font);
    item.autoStretch = true;
    return item;
}

Item hRule(int x, int y, int width, int penWidth) { return stroke(ItemKind::HLine, Rect{x, y, width, 0}, penWidth); }

Item vRule(int x, int y, int height, int penWidth) { return stroke(ItemKind::VLine, Rect{x, y, 0, height}, penWidth); }

Item box(Rect rect, int penWidth) { return stroke(ItemKind::Box, rect, penWidth); }

Item& Band::add(Item item, const QString& itemName) {
    // An empty itemName keeps the name the item already carries.
    if (!itemName.isEmpty())
        item.name = itemName;
    items.push_back(std::move(item));
    return items.back();
}

Band& Band::addChild(Band child) {
    children.push_back(std::move(child));
    // Refers into the vector, so the next addChild may invalidate it; finish a child before adding
    // its sibling.
    return children.back();
}

}  // namespace ledgrix::report
