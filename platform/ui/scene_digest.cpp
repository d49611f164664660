#include "platform/ui/scene_digest.h"

#include <cstring>
#include <string_view>

namespace bp::ui {
namespace {

// FNV-1a, fed whole values: cheap, and a change anywhere changes the result.
class Digest {
public:
    void add(std::uint64_t value) { hash_ = (hash_ ^ value) * 1099511628211ull; }
    void add(float value) {
        std::uint32_t bits = 0;  // the web build's standard library has no std::bit_cast
        std::memcpy(&bits, &value, sizeof bits);
        add(static_cast<std::uint64_t>(bits));
    }
    void add(bool value) { add(static_cast<std::uint64_t>(value ? 1 : 2)); }
    void add(std::string_view text) {
        add(static_cast<std::uint64_t>(text.size()));
        for (const char c : text) hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    void add(Vec3 v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    void add(Color c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

void addImage(Digest& digest, const ImageVisual& image) {
    digest.add(image.picture);
    digest.add(image.width);
    digest.add(image.height);
    digest.add(image.color);
    digest.add(image.fillAmount);
    digest.add(image.flipX);
    digest.add(image.slice);
}

void addText(Digest& digest, const TextVisual& text) {
    digest.add(text.text);
    digest.add(text.font);
    digest.add(text.size);
    digest.add(text.color);
    digest.add(static_cast<std::uint64_t>(text.align));
    digest.add(text.bold);
    digest.add(text.maxWidth);
}

// An inactive node is drawn with nothing beneath it; its children count marks where each
// subtree ends, so moving a node to another parent changes the digest too.
void addNode(Digest& digest, const Node& node) {
    digest.add(node.active);
    if (!node.active) return;
    digest.add(node.localPosition);
    digest.add(node.localRotation);
    digest.add(node.localScale);
    digest.add(node.imageVisual != nullptr);
    if (node.imageVisual) addImage(digest, *node.imageVisual);
    digest.add(node.textVisual != nullptr);
    if (node.textVisual) addText(digest, *node.textVisual);
    digest.add(static_cast<std::uint64_t>(node.children().size()));
    for (const auto& child : node.children()) addNode(digest, *child);
}

}  // namespace

std::uint64_t visualDigest(const Scene& scene) {
    Digest digest;
    digest.add(scene.camera.orthographicSize);
    digest.add(scene.camera.position);
    for (const Node* root : {scene.backdropRoot.get(), scene.worldRoot.get(), scene.uiRoot.get()}) addNode(digest, *root);
    return digest.value();
}

}  // namespace bp::ui
