#include "localisation/localiser.h"

namespace bp {

std::string titleLogoPicture(int language) { return "ui/title_logo_" + std::string(languageColumn(language)); }

const ui::NodePtr& Localiser::bind(const ui::NodePtr& textNode, FixedText element) {
    fixedTexts_.push_back({textNode, element});
    write(*textNode, fixed(element));
    return textNode;
}

const ui::NodePtr& Localiser::followFont(const ui::NodePtr& textNode) {
    fontFollowers_.push_back(textNode);
    textNode->txt().font = LocaliseFont();
    return textNode;
}

void Localiser::addTitleLogo(const ui::NodePtr& logo) {
    titleLogos_.push_back(logo);
    logo->img().picture = titleLogoPicture(language_);
}

void Localiser::write(ui::Node& textNode, const std::string& text) const {
    textNode.txt().font = LocaliseFont();
    textNode.txt().text = text;
}

void Localiser::Localise() {
    for (const auto& weak : titleLogos_)
        if (auto logo = weak.lock()) logo->img().picture = titleLogoPicture(language_);
    for (const Bound& bound : fixedTexts_)
        if (auto node = bound.node.lock()) write(*node, fixed(bound.element));
    for (const auto& weak : fontFollowers_)
        if (auto node = weak.lock()) node->txt().font = LocaliseFont();
}

}  // namespace bp
