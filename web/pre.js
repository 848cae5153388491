// Runs inside the program's own scope before main: the browser's language is the
// environment's, as LANG is on the desktop (an explicit ?lang= still wins).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
    var language = (navigator.language || '').replace('-', '_');
    if (language) {
        ENV.LANG = language;
    }
});
