// Functions of emscripten's runtime that our SDL build calls from its own page code: the
// first starts Web Audio on the first touch, click or key (browsers refuse it before).
mergeInto(LibraryManager.library, {
  bp_sdl_page_functions__deps: ['$autoResumeAudioContext', '$dynCall'],
  bp_sdl_page_functions: function () {},
});
