/*
 * Collects named rectangles and answers questions about them: where one is, which pairs cover each
 * other, and what rectangle encloses two. Areas without width or height are dropped on entry, so
 * the stored ones always have a surface.
 */
#include "gui/screenlayout.h"

#include <algorithm>

namespace {
bool isEmpty(const sf::FloatRect& area) { return area.width <= 0.0f || area.height <= 0.0f; }
}  // namespace

void ScreenLayout::add(const std::string& name, const sf::FloatRect& area) {
    if (!isEmpty(area)) items.push_back({name, area});
}

sf::FloatRect ScreenLayout::find(const std::string& name) const {
    // Names need not be unique; the first one added wins.
    for (const Item& item : items) {
        if (item.name == name) return item.area;
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> ScreenLayout::overlaps() const {
    std::vector<std::pair<std::string, std::string>> found;
    for (std::size_t i = 0; i < items.size(); i++) {
        // Starting after i reports each pair once, in the order added, and never an item with
        // itself.
        for (std::size_t j = i + 1; j < items.size(); j++) {
            sf::FloatRect common;
            if (items[i].area.intersects(items[j].area, common) && !isEmpty(common)) {
                found.emplace_back(items[i].name, items[j].name);
            }
        }
    }
    return found;
}

sf::FloatRect ScreenLayout::together(const sf::FloatRect& a, const sf::FloatRect& b) {
    // An empty area must not count, or its position, often 0, 0, would stretch the result to that
    // corner.
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    const float left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const float right = std::max(a.left + a.width, b.left + b.width);
    const float bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}
