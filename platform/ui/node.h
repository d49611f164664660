// Scene objects: a tree of nodes with local position, rotation and scale, each optionally
// drawing an image or a text. Nodes are shared so tweens can bind to their lifetime.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bp::ui {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
};

inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kWhite{1, 1, 1, 1};

// A 2D affine transform (rotation and non-uniform scale compose exactly).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty
    Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z}; }
    Affine then(const Affine& outer) const;  // outer ∘ this
    Affine inverse() const;
};

enum class Align { Left, Center, Right };

// Where a node stays when the canvas is taller than the design area: at the centre, or as far
// from the top or bottom edge as in the design.
enum class Anchor { Centre, Top, Bottom };

// How an image covers the canvas: not at all (its own size), whole (backgrounds), whole and half
// as much again (a shade that stays over the screen while its view grows into place), or across
// its width (bars).
enum class Fill { None, Canvas, Beyond, Width };

struct ImageVisual {
    std::string picture;  // asset path without extension, e.g. "pieces/piece_0_0"
    float width = 0, height = 0;
    Color color{};
    float fillAmount = 1;  // horizontal fill from the left, 0..1
    bool flipX = false;
    // Nine-slice border in logical pixels (corners keep their size when stretched); 0 = none.
    float slice = 0;
    // Keeps the picture's shape: scaled to cover the rectangle, its overflow cut off evenly.
    bool cover = false;
};

struct TextVisual {
    std::string text;  // may hold <size=N>…</size> and line breaks
    std::string font = "jp";
    float size = 40;
    Color color{0.25f, 0.18f, 0.15f, 1};
    Align align = Align::Center;
    bool bold = true;
    // When above 0, a longer text is drawn smaller to fit this width (names, counters).
    float maxWidth = 0;
    // When above 0, a plain line longer than this is broken into lines (notices, messages).
    float wrapWidth = 0;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    Node() = default;
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> create(std::string name = {});
    static std::shared_ptr<Node> image(std::string name, std::string picture, float width, float height);
    static std::shared_ptr<Node> text(std::string name, std::string text, float size);
    // A picture over the whole canvas in the picture's own shape (a page's background), sized
    // for the design area until the scene fits it to the canvas.
    static std::shared_ptr<Node> backdrop(std::string name, std::string picture);
    static constexpr float kBackdropWidth = 720, kBackdropHeight = 1280;

    std::string name;
    Vec3 localPosition{};
    float localRotation = 0;  // degrees about z, counter-clockwise positive
    Vec3 localScale{1, 1, 1};
    bool active = true;
    Anchor anchor = Anchor::Centre;
    Fill fill = Fill::None;
    // Children are drawn only between this node's image's left and right ends (a strip that
    // scrolls its cards sideways; a card may still jump above it).
    bool clipsChildren = false;
    float clipInset = 0;  // how far inside the image's ends the cut lies
    std::unique_ptr<ImageVisual> imageVisual;
    std::unique_ptr<TextVisual> textVisual;

    Node* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    // Adds as the last child (drawn on top of its siblings); keeps the local placement.
    Node& addChild(std::shared_ptr<Node> child);
    void removeFromParent();
    void destroyChildren();
    // Depth-first search by name, this node included.
    Node* find(const std::string& name);

    bool activeInHierarchy() const;
    Affine localTransform() const;
    Affine worldTransform() const;
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 world);
    float worldRotation() const;

    ImageVisual& img() { return *imageVisual; }
    TextVisual& txt() { return *textVisual; }

    std::weak_ptr<const void> lifetime() const { return std::weak_ptr<const void>(weak_from_this()); }

    // Set by the scene when it fits the canvas: how far an anchored node moves from its place
    // in the design, on top of its local position (which its animations own).
    Vec3 anchorShift{};
    // Leaves its edge for the centre where it stands now (a part that moves into a centred view).
    void unanchor();

private:
    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
};

using NodePtr = std::shared_ptr<Node>;

}  // namespace bp::ui
