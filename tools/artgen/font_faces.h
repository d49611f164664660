// The bold CJK typeface the logos are lettered in, opened once per run and shared by all threads.
#pragma once

#include <cairo.h>

namespace artgen {

// Faces of the Noto Sans CJK Bold collection, by their index in the file.
enum class CjkFace { Japanese = 0, Korean = 1, SimplifiedChinese = 2, TraditionalChinese = 3 };

// The cairo face for one member of the collection, valid until the program ends.
// Throws std::runtime_error when the font file cannot be opened.
cairo_font_face_t* boldCjkFace(CjkFace face);

}  // namespace artgen
