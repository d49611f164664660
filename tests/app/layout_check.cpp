#include "tests/app/layout_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace bp::testing {
namespace {

// The rim of each frame picture: from its edge to where its content area begins, in canvas
// pixels (the generated art's own measures). Other nine-sliced pictures: a third of the slice.
const std::map<std::string, float> kRims{{"ui/panel", 17},       {"book/frame", 18},     {"ui/button", 8},
                                         {"ui/button_primary", 8}, {"ui/input_field", 7}, {"pet/speech_bubble", 9}};
constexpr float kTextMargin = 10;   // between a rim and the glyphs beside it
constexpr float kControlMargin = 4;  // between a rim and a control
constexpr float kPlainTextMargin = 4;  // inside a picture without a rim
constexpr float kTolerance = 0.5f;
// Game objects scattered on purpose, not interface controls (they may lie on each other).
const std::set<std::string> kScattered{"kometubu"};

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // canvas pixels from the centre, y up
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    float area() const { return width() * height(); }
    bool contains(ui::Vec3 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    Rect inset(float dx, float dy) const { return {x0 + dx, y0 + dy, x1 - dx, y1 - dy}; }
};


// The bounds of a node-space rectangle on the canvas.
Rect onCanvas(const ui::Node& node, float left, float bottom, float right, float top) {
    const ui::Affine m = node.worldTransform();
    const ui::Vec3 corners[4] = {m.apply({left, bottom, 0}), m.apply({right, bottom, 0}), m.apply({right, top, 0}),
                                 m.apply({left, top, 0})};
    Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const ui::Vec3& c : corners) {
        r.x0 = std::min(r.x0, c.x);
        r.x1 = std::max(r.x1, c.x);
        r.y0 = std::min(r.y0, c.y);
        r.y1 = std::max(r.y1, c.y);
    }
    return r;
}

std::optional<Rect> imageRect(const ui::Node& node);

// What is left of `r` where a clipping ancestor (a strip that scrolls its cards) lets it show.
std::optional<Rect> shownPart(const ui::Node& node, Rect r) {
    for (const ui::Node* up = node.parent(); up; up = up->parent()) {
        if (!up->clipsChildren) continue;
        const auto clip = imageRect(*up);
        if (!clip) continue;
        r.x0 = std::max(r.x0, clip->x0 + up->clipInset);
        r.x1 = std::min(r.x1, clip->x1 - up->clipInset);
        if (r.x1 - r.x0 < 1) return std::nullopt;
    }
    return r;
}

std::optional<Rect> imageRect(const ui::Node& node) {
    if (!node.imageVisual || !node.activeInHierarchy()) return std::nullopt;
    const ui::ImageVisual& image = *node.imageVisual;
    if (image.picture.empty() || image.color.a <= 0) return std::nullopt;
    const Rect r = onCanvas(node, -image.width / 2, -image.height / 2, image.width / 2, image.height / 2);
    if (r.width() < 1 || r.height() < 1) return std::nullopt;
    return r;
}

std::string pathOf(const ui::Node& node) {
    std::string path = node.name;
    for (const ui::Node* up = node.parent(); up && up->parent(); up = up->parent()) path = up->name + "/" + path;
    return path;
}

std::string describe(const char* what, const std::string& path, const std::string& problem, const Rect& inner,
                     const Rect& outer) {
    char amounts[160];
    std::snprintf(amounts, sizeof amounts, " (left %.1f, right %.1f, bottom %.1f, top %.1f px past)",
                  outer.x0 - inner.x0, inner.x1 - outer.x1, outer.y0 - inner.y0, inner.y1 - outer.y1);
    return std::string(what) + " " + path + " " + problem + amounts;
}

bool within(const Rect& inner, const Rect& outer) {
    return inner.x0 >= outer.x0 - kTolerance && inner.x1 <= outer.x1 + kTolerance && inner.y0 >= outer.y0 - kTolerance &&
           inner.y1 <= outer.y1 + kTolerance;
}

bool overlap(const Rect& a, const Rect& b) {
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > kTolerance &&
           std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > kTolerance;
}

// The frame a node stands in, nearest first: a framed (nine-sliced) picture drawn before it
// among its siblings, else its parent's picture, and so on up the tree. A frame holds `point`
// and passes `fits`; among siblings the smallest one wins.
const ui::Node* frameOf(const ui::Node& node, ui::Vec3 point, const std::function<bool(const Rect&)>& fits) {
    auto holds = [&](const ui::Node& candidate) {
        const auto r = imageRect(candidate);
        return r && r->contains(point) && fits(*r);
    };
    for (const ui::Node* up = &node; up->parent(); up = up->parent()) {
        const ui::Node* best = nullptr;
        for (const auto& sibling : up->parent()->children()) {
            if (sibling.get() == up) break;
            if (sibling->imageVisual && sibling->imageVisual->slice > 0 && holds(*sibling) &&
                (!best || imageRect(*sibling)->area() < imageRect(*best)->area()))
                best = sibling.get();
        }
        if (best) return best;
        if (holds(*up->parent())) return up->parent();
    }
    return nullptr;
}

bool offScreen(const Rect& r, const Rect& screen) {
    return r.x1 < screen.x0 || r.x0 > screen.x1 || r.y1 < screen.y0 || r.y0 > screen.y1;
}

Rect screenOf(const ui::CanvasSize& canvas) { return {-canvas.width / 2, -canvas.height / 2, canvas.width / 2, canvas.height / 2}; }

float rimOf(const ui::Node& frame) {
    const ui::ImageVisual& image = *frame.imageVisual;
    if (auto it = kRims.find(image.picture); it != kRims.end()) return it->second;
    return image.slice / 3;
}

class Checker {
public:
    Checker(sdl::FontCache& fonts, const ui::Buttons& buttons) : fonts_(fonts), buttons_(buttons) {}

    std::vector<std::string> run(const ui::Scene& scene) {
        screen_ = screenOf(scene.canvas());
        safe_ = screen_.inset(0, 0);
        safe_.y0 += scene.canvas().safeBottom;
        safe_.y1 -= scene.canvas().safeTop;
        visit(*scene.backdropRoot);
        visit(*scene.uiRoot);
        checkControls();
        return faults_;
    }

private:
    void visit(const ui::Node& node) {
        if (!node.active) return;
        if (node.textVisual) checkText(node);
        if (node.imageVisual) checkBackground(node);
        for (const auto& child : node.children()) visit(*child);
    }

    // A picture as wide as the design area is a background or a bar: it reaches the screen's
    // sides, and one as tall as well reaches its top and bottom too.
    void checkBackground(const ui::Node& node) {
        const auto shown = imageRect(node);
        if (!shown || node.worldTransform().a < 0.99f) return;  // a view still growing into place
        const float halfWidth = ui::kDesignWidth / 2 - kTolerance, halfHeight = ui::kDesignHeight / 2 - kTolerance;
        if (shown->x0 > -halfWidth || shown->x1 < halfWidth) return;
        const bool tall = shown->y0 <= -halfHeight && shown->y1 >= halfHeight;
        const Rect needed = tall ? screen_ : Rect{screen_.x0, shown->y0, screen_.x1, shown->y1};
        if (!within(needed, *shown))
            faults_.push_back(describe("background", pathOf(node), "does not reach the screen's edge", needed, *shown));
    }

    void checkText(const ui::Node& node) {
        const auto shown = textRect(node);
        if (!shown) return;
        const Rect drawn = *shown;
        const ui::TextVisual& text = *node.textVisual;
        const ui::Node* frame = frameOf(node, node.worldPosition(), [](const Rect&) { return true; });
        const Rect box = frame ? *imageRect(*frame) : safe_;
        const float rim = frame ? rimOf(*frame) : 0;
        const float margin = !frame ? 0 : rim > 0 ? kTextMargin : kPlainTextMargin;
        // Beside a text there is room to spare; above and below, only the rim's lip counts.
        const Rect inner = box.inset(rim + margin, rim / 2);
        const std::string what = pathOf(node) + " \"" + text.text + "\"";
        if (!within(drawn, inner))
            faults_.push_back(describe("text", what, "runs out of " + (frame ? pathOf(*frame) : std::string("the screen")),
                                       drawn, inner));
        // A picture drawn after the text beside it hides what it covers; texts side by side
        // must not run into each other.
        bool after = false;
        for (const auto& sibling : node.parent()->children()) {
            if (sibling.get() == &node) after = true;
            if (!after || sibling.get() == &node) continue;
            if (const auto covering = imageRect(*sibling); covering && overlap(drawn, *covering))
                faults_.push_back(describe("text", what, "is covered by " + pathOf(*sibling), drawn, *covering));
            if (const auto other = textRect(*sibling); other && overlap(drawn, *other))
                faults_.push_back(describe("text", what, "runs into " + pathOf(*sibling), drawn, *other));
        }
    }

    // Where a text's glyphs lie on the canvas (its em boxes; the face adds leading around them).
    std::optional<Rect> textRect(const ui::Node& node) {
        if (!node.textVisual || !node.activeInHierarchy()) return std::nullopt;
        const ui::TextVisual& text = *node.textVisual;
        if (text.text.empty() || text.color.a <= 0) return std::nullopt;
        const ui::LaidText laid = fonts_.layOut(text);
        const float left = text.align == ui::Align::Left    ? 0
                           : text.align == ui::Align::Right ? -laid.width
                                                            : -laid.width / 2;
        const float leading = laid.lines.empty() ? 0 : std::max(0.0f, laid.lines.front().height - text.size) / 2;
        const float half = std::max(0.0f, laid.height / 2 - leading);
        const Rect r = onCanvas(node, left, -half, left + laid.width, half);
        if (r.width() < 1 || r.height() < 1 || offScreen(r, screen_)) return std::nullopt;
        return shownPart(node, r);
    }

    void checkControls() {
        struct Control {
            const ui::Node* node;
            Rect rect;
        };
        std::vector<Control> controls;
        for (const ui::Buttons::Area& area : buttons_.areas()) {
            if (!area.node->activeInHierarchy() || kScattered.contains(area.node->name)) continue;
            if (area.width >= ui::kDesignWidth && area.height >= ui::kDesignHeight) continue;  // a shade or a page
            const Rect r = onCanvas(*area.node, -area.width / 2, -area.height / 2, area.width / 2, area.height / 2);
            if (r.width() < 1 || r.height() < 1 || offScreen(r, screen_)) continue;
            if (const auto shown = shownPart(*area.node, r)) controls.push_back({area.node, *shown});
        }
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Control& c = controls[i];
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                if (controls[j].node->parent() == c.node->parent() && overlap(c.rect, controls[j].rect))
                    faults_.push_back(describe("control", pathOf(*c.node), "overlaps " + pathOf(*controls[j].node),
                                               c.rect, controls[j].rect));
            const ui::Node* panel = frameOf(*c.node, c.node->worldPosition(), [&](const Rect& r) {
                return r.width() > c.rect.width() && r.height() > c.rect.height();
            });
            // A control beyond the screen's edge belongs to a list that scrolls it into view.
            if (!panel) {
                if (within(c.rect, screen_) && !within(c.rect, safe_))
                    faults_.push_back(describe("control", pathOf(*c.node), "sits under the notch or the home indicator",
                                               c.rect, safe_));
                continue;
            }
            const float inset = rimOf(*panel) > 0 ? rimOf(*panel) + kControlMargin : 0;
            const Rect room = imageRect(*panel)->inset(inset, inset);
            if (!within(c.rect, room))
                faults_.push_back(describe("control", pathOf(*c.node), "sits on the border of " + pathOf(*panel), c.rect, room));
        }
    }

    sdl::FontCache& fonts_;
    const ui::Buttons& buttons_;
    std::vector<std::string> faults_;
    Rect screen_, safe_;  // the canvas, and the part of it nothing covers
};

}  // namespace

std::vector<std::string> LayoutCheck::faults(const ui::Scene& scene, const ui::Buttons& buttons) {
    return Checker(fonts_, buttons).run(scene);
}

}  // namespace bp::testing
