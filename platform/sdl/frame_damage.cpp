/*
 * Works out what must be repainted between two frames and packs it into few rectangles.
 * changedAreas pairs equal quads of the two draw lists, then reports the bounds of quads left
 * without a partner and of pairs whose relative order changed. coveringAreas merges such areas
 * until their number fits the limit, so its result may cover more than its input but never less.
 * Neither keeps state between calls.
 */
#include "platform/sdl/frame_damage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace bp::sdl {
namespace {

// The blend mode is left out of the hash; sameAs settles equality, so a collision costs only an
// extra comparison.
std::uint64_t hashOf(const DrawQuad& quad) {
    // FNV-1a over the serial and the vertices' bytes (SDL_Vertex has no padding).
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    mix(&quad.textureSerial, sizeof quad.textureSerial);
    mix(quad.vertices.data(), sizeof quad.vertices);
    return hash;
}

// Positions (into `sequence`) of one longest strictly increasing subsequence.
std::vector<bool> longestIncreasing(const std::vector<std::size_t>& sequence) {
    // Keeping the smallest possible end value for each run length lets a binary search place each
    // element. For {2, 0, 1}, position 1 replaces position 0 as the best run of length 1, then
    // position 2 extends it, so positions 1 and 2 are kept.
    std::vector<std::size_t> tails;  // tails[k]: position ending the best run of length k + 1
    std::vector<std::size_t> previous(sequence.size(), SIZE_MAX);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence[i],
                                         [&sequence](std::size_t tail, std::size_t value) { return sequence[tail] < value; });
        if (at != tails.begin()) previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(sequence.size(), false);
    // Walks back from the end of the longest run; SIZE_MAX marks its first element and also covers
    // an empty sequence.
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i]) kept[i] = true;
    return kept;
}

// Two 10 x 10 areas side by side with a gap of 2 have a union of 220 against 200 apart, so they
// join when slack is at least 20. Overlapping areas count their shared part twice on the right,
// which favours joining.
bool joinsWell(const Area& a, const Area& b, float slack) {
    return a.united(b).size() <= a.size() + b.size() + slack;
}

}  // namespace

Area Area::united(const Area& other) const {
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

Area DrawQuad::bounds() const {
    // Starts from a real corner, since starting from zeros would stretch the box to the canvas
    // origin.
    Area area{vertices[0].position.x, vertices[0].position.y, vertices[0].position.x, vertices[0].position.y};
    for (const SDL_Vertex& vertex : vertices) {
        area.x0 = std::min(area.x0, vertex.position.x);
        area.y0 = std::min(area.y0, vertex.position.y);
        area.x1 = std::max(area.x1, vertex.position.x);
        area.y1 = std::max(area.y1, vertex.position.y);
    }
    return area;
}

bool DrawQuad::sameAs(const DrawQuad& other) const {
    // Compares serials, not texture pointers, because addresses can be reused. The bytewise vertex
    // comparison may tell 0.0 from -0.0, which costs only a needless repaint.
    return textureSerial == other.textureSerial && blend == other.blend &&
           std::memcmp(vertices.data(), other.vertices.data(), sizeof vertices) == 0;
}

std::vector<Area> changedAreas(const DrawList& before, const DrawList& after) {
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> beforeByHash;
    beforeByHash.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) beforeByHash[hashOf(before[i])].push_back(i);

    // Equal quads pair up in order: the k-th copy before with the k-th copy after.
    std::vector<bool> paired(before.size(), false);
    std::vector<std::size_t> pairedBefore, pairedAfter;
    std::vector<Area> changed;
    for (std::size_t i = 0; i < after.size(); ++i) {
        std::size_t match = SIZE_MAX;
        if (auto it = beforeByHash.find(hashOf(after[i])); it != beforeByHash.end())
            for (std::size_t candidate : it->second)
                if (!paired[candidate] && before[candidate].sameAs(after[i])) {
                    match = candidate;
                    break;
                }
        if (match == SIZE_MAX) {
            changed.push_back(after[i].bounds());
            continue;
        }
        paired[match] = true;
        pairedBefore.push_back(match);
        pairedAfter.push_back(i);
    }
    // A quad that moved or changed has no equal partner, so its old bounds are added here and its
    // new ones above; both places get repainted.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!paired[i]) changed.push_back(before[i].bounds());

    // Quads kept in order paint alike; any other kept quad moved past some and is repainted.
    const std::vector<bool> inOrder = longestIncreasing(pairedBefore);
    // If A, B, C becomes C, A, B, pairedBefore is {2, 0, 1}: A and B stay in order and only C is
    // repainted. Its bounds are the same in both frames.
    for (std::size_t k = 0; k < pairedAfter.size(); ++k)
        if (!inOrder[k]) changed.push_back(after[pairedAfter[k]].bounds());

    std::erase_if(changed, [](const Area& area) { return area.width() <= 0 || area.height() <= 0; });
    return changed;
}

std::vector<Area> coveringAreas(const std::vector<Area>& areas, std::size_t maxAreas, float joinSlack) {
    std::vector<Area> covering;
    for (Area area : areas) {
        // The search restarts after each join because the grown area may now reach ones it passed
        // before. Each join removes an entry, so the loop ends.
        for (bool joined = true; joined;) {
            joined = false;
            for (auto it = covering.begin(); it != covering.end(); ++it)
                if (joinsWell(*it, area, joinSlack)) {
                    area = area.united(*it);
                    covering.erase(it);
                    joined = true;
                    break;
                }
        }
        covering.push_back(area);
        // At least one area must be allowed, or the pair search would run with a single entry
        // left.
        while (covering.size() > std::max<std::size_t>(maxAreas, 1)) {
            std::size_t bestA = 0, bestB = 1;
            float bestGrowth = std::numeric_limits<float>::infinity();
            for (std::size_t a = 0; a < covering.size(); ++a)
                for (std::size_t b = a + 1; b < covering.size(); ++b) {
                    // Negative when the two overlap enough, so such pairs are merged first.
                    const float growth = covering[a].united(covering[b]).size() - covering[a].size() - covering[b].size();
                    if (growth < bestGrowth) {
                        bestGrowth = growth;
                        bestA = a;
                        bestB = b;
                    }
                }
            covering[bestA] = covering[bestA].united(covering[bestB]);
            // bestB is greater than bestA, so erasing it does not shift the merged entry.
            covering.erase(covering.begin() + static_cast<std::ptrdiff_t>(bestB));
        }
    }
    return covering;
}

}  // namespace bp::sdl
