// Opens the font collection through FreeType, which selects a face by its index in the file.
#include "tools/artgen/font_faces.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <stdexcept>
#include <string>

namespace artgen {

namespace {

// Opens the four faces of one font collection and hands out cairo faces built on them. The first
// boldCjkFace call creates the single FaceSet, and later calls only index into it, so the enum's
// values must stay below kFaceCount.
constexpr const char* kCollectionPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr int kFaceCount = 4;

class FaceSet {
public:
    FaceSet() {
        if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("cannot start FreeType");
        for (int i = 0; i < kFaceCount; ++i) {
            if (FT_New_Face(library_, kCollectionPath, i, &ftFaces_[i]) != 0) {
                // A destructor does not run when its constructor throws, so the faces opened so
                // far are released here; unfilled slots are still null and get skipped.
                release();
                throw std::runtime_error(std::string("cannot open face ") + std::to_string(i) + " of " +
                                         kCollectionPath + " (install fonts-noto-cjk)");
            }
            cairoFaces_[i] = cairo_ft_font_face_create_for_ft_face(ftFaces_[i], 0);
        }
    }
    ~FaceSet() { release(); }
    FaceSet(const FaceSet&) = delete;
    FaceSet& operator=(const FaceSet&) = delete;

    cairo_font_face_t* face(CjkFace which) const { return cairoFaces_[static_cast<int>(which)]; }

private:
    void release() {
        // Each cairo face goes before the FreeType face it uses, and the library goes last because
        // closing it also destroys its faces.
        for (int i = 0; i < kFaceCount; ++i) {
            if (cairoFaces_[i]) cairo_font_face_destroy(cairoFaces_[i]);
            if (ftFaces_[i]) FT_Done_Face(ftFaces_[i]);
            cairoFaces_[i] = nullptr;
            ftFaces_[i] = nullptr;
        }
        if (library_) FT_Done_FreeType(library_);
        library_ = nullptr;
    }

    FT_Library library_ = nullptr;
    std::array<FT_Face, kFaceCount> ftFaces_{};
    std::array<cairo_font_face_t*, kFaceCount> cairoFaces_{};
};

}  // namespace

cairo_font_face_t* boldCjkFace(CjkFace face) {
    // Initialisation is thread-safe, and if it throws, the next call tries again.
    static const FaceSet faces;
    return faces.face(face);
}

}  // namespace artgen
