// Functions of emscripten's runtime that SDL's own page code calls. Its audio driver is linked
// though the game plays through Web Audio itself (platform/web/web_audio.cpp).
mergeInto(LibraryManager.library, {
  bp_sdl_page_functions__deps: ['$autoResumeAudioContext', '$dynCall'],
  bp_sdl_page_functions: function () {},
});
