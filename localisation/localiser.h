// Applies the current language to the scene: the fixed texts bound to their table rows, the
// fonts of texts that follow the font rule, and the title logo.
#pragma once

#include <string>
#include <vector>

#include "localisation/localise.h"
#include "platform/ui/node.h"

namespace bp {

class Localiser {
public:
    Localiser(const Localise& table, const int& language) : table_(table), language_(language) {}

    // Binds a text node to a fixed text: it is written now and on every language change.
    const ui::NodePtr& bind(const ui::NodePtr& textNode, FixedText element);
    // A text whose content comes from elsewhere but whose font follows the language.
    const ui::NodePtr& followFont(const ui::NodePtr& textNode);
    // A title-logo picture element; it shows the logo of the current language.
    void addTitleLogo(const ui::NodePtr& logo);

    // Title logo, fixed texts and fonts in the current language.
    void Localise();
    const std::string& LocaliseOther(int id) const { return table_.other(id, language_); }
    const std::string& fixed(FixedText element) const { return table_.fixed(element, language_); }
    const char* LocaliseFont() const { return fontFace(language_); }
    // Sets a text node's text and its font by the font rule.
    void write(ui::Node& textNode, const std::string& text) const;

private:
    struct Bound {
        std::weak_ptr<ui::Node> node;
        FixedText element;
    };
    const bp::Localise& table_;
    const int& language_;
    std::vector<Bound> fixedTexts_;
    std::vector<std::weak_ptr<ui::Node>> fontFollowers_;
    std::vector<std::weak_ptr<ui::Node>> titleLogos_;
};

// Picture of the title logo for a language number.
std::string titleLogoPicture(int language);

}  // namespace bp
