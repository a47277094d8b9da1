// Making and freeing the per-handle text state.
#include <new>

#include "pixlane/text_state.h"

namespace {

// Guards the lazy creation only; the state has its own lock afterwards.
std::mutex gCreateLock;

void freeTextState(void* p) {
    auto* state = static_cast<TextState*>(p);
    for (FontFace& f : state->fonts) {
        if (f.face) FT_Done_Face(f.face);
        if (f.fallback) FT_Done_Face(f.fallback);
    }
    if (state->freetype) FT_Done_FreeType(state->freetype);
    delete state;
}

}  // namespace

TextState* textStateOf(PixLib* lib) {
    if (!lib) return nullptr;
    std::lock_guard<std::mutex> hold(gCreateLock);
    if (lib->textState) return static_cast<TextState*>(lib->textState);
    auto* state = new (std::nothrow) TextState;
    if (!state) return nullptr;
    if (FT_Init_FreeType(&state->freetype) != 0) {
        pixLog("FreeType cannot start; text is off");
        delete state;
        return nullptr;
    }
    lib->textState = state;
    lib->freeTextState = freeTextState;
    return state;
}
