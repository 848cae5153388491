// The page around the game's program: loads the resources with a progress bar, starts the
// program on the canvas, passes it the page's pointer, key, size and visibility events,
// plays its sounds through Web Audio, keeps its settings in the browser's storage and
// offers each saved picture as a download. window.kidsvet.command(line) is the program's
// live control (the same JSON answers as `kidsvet --script -`).
'use strict';
(function () {
    const params = new URLSearchParams(location.search);
    const canvas = document.getElementById('game');
    const context2d = canvas.getContext('2d', { alpha: false });
    const loading = document.getElementById('loading');
    const barFill = document.getElementById('bar-fill');
    const note = document.getElementById('note');
    const SETTINGS_FILE = '/config/settings.json';
    const SETTINGS_KEY = 'kidsvet.settings';
    const PICTURES = '/pictures';
    // Where a design unit covers more than this many pixels the game draws its
    // double-resolution pictures (as the engine's texture cache decides).
    const DOUBLE_FROM = 1.5;

    let resolveStarted;
    const started = new Promise((resolve) => { resolveStarted = resolve; });
    const kidsvet = window.kidsvet = {
        ready: false,
        downloads: [],       // the names of the pictures offered so far
        autoplayVisits: null, // visits the robot played, once it is done (?autoplay=N)
        doubleLoaded: false,  // the double-resolution pictures are in (large screens)
        // The game's own clock in seconds, which its animations and its tap guard go by.
        time() {
            return started.then(() => Module.ccall('kv_web_time', 'number', [], []));
        },
        // The median milliseconds of `frames` whole frames of the screen shown (the benchmark).
        frameMilliseconds(frames) {
            return started.then(() => Module.ccall('kv_web_frame_ms', 'number', ['number'], [frames]));
        },
        // Any script or live-control command; resolves to its JSON answer.
        command(line) {
            return started.then(() => JSON.parse(
                Module.ccall('kv_web_command', 'string', ['string'], [String(line)])));
        },
    };

    function frameSize() {
        const density = window.devicePixelRatio || 1;
        return [Math.max(1, Math.round(window.innerWidth * density)),
            Math.max(1, Math.round(window.innerHeight * density))];
    }

    function showNote(text) {
        note.textContent = text;
        note.hidden = false;
        clearTimeout(showNote.timer);
        showNote.timer = setTimeout(() => { note.hidden = true; }, 6000);
    }

    // --- sound ---------------------------------------------------------------------------
    const audio = {
        context: null,
        buffers: new Map(),   // path -> AudioBuffer
        decoding: new Map(),  // path -> Promise<AudioBuffer>
        effects: new Map(),   // id -> {source, gain, ended}
        effectsVolume: 1,
        wanted: null,         // the music that should play: {path, loop, volume}
        music: null,          // what plays of it: {source, gain, started, offset, paused}

        ensure() {
            if (!this.context) {
                const AudioContext = window.AudioContext || window.webkitAudioContext;
                if (!AudioContext) {
                    return null;
                }
                this.context = new AudioContext();
            }
            return this.context;
        },
        running() {
            return this.context !== null && this.context.state === 'running';
        },
        decode(path) {
            if (this.buffers.has(path)) {
                return Promise.resolve(this.buffers.get(path));
            }
            if (this.decoding.has(path)) {
                return this.decoding.get(path);
            }
            const context = this.ensure();
            if (!context) {
                return Promise.reject(new Error('no Web Audio'));
            }
            let bytes;
            try {
                bytes = Module.FS.readFile(path);
            } catch (e) {
                return Promise.reject(e);
            }
            const copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
            const p = context.decodeAudioData(copy).then((buffer) => {
                this.buffers.set(path, buffer);
                this.decoding.delete(path);
                return buffer;
            }, (e) => {
                this.decoding.delete(path);
                console.warn('audio: cannot decode ' + path + ': ' + e);
                throw e;
            });
            this.decoding.set(path, p);
            return p;
        },
        preload(path) {
            this.decode(path).catch(() => {});
        },
        // The first touch: the browser lets sound start now, and the music that should be
        // playing begins (once: it was only remembered until now).
        unlock() {
            const context = this.ensure();
            if (!context || context.state === 'running') {
                return;
            }
            context.resume().then(() => this.startMusic());
        },
        startMusic() {
            const wanted = this.wanted;
            if (!wanted || !this.running() || (this.music && !this.music.paused)) {
                return;
            }
            this.decode(wanted.path).then((buffer) => {
                if (this.wanted !== wanted || (this.music && !this.music.paused)) {
                    return;
                }
                const offset = this.music ? this.music.offset : 0;
                const gain = this.context.createGain();
                gain.gain.value = wanted.volume;
                gain.connect(this.context.destination);
                const source = this.context.createBufferSource();
                source.buffer = buffer;
                source.loop = wanted.loop;
                source.connect(gain);
                source.start(0, offset % buffer.duration);
                this.music = { source, gain, started: this.context.currentTime - offset, offset, paused: false };
            }, () => {});
        },
        stopMusicSource() {
            if (this.music && !this.music.paused) {
                try { this.music.source.stop(); } catch (e) { /* already ended */ }
            }
        },
        playMusic(path, loop, volume) {
            this.stopMusicSource();
            this.music = null;
            this.wanted = { path, loop, volume };
            this.startMusic();
        },
        musicControl(what, volume) {
            if (what === 0) {          // stop
                this.stopMusicSource();
                this.music = null;
                this.wanted = null;
            } else if (what === 1) {   // pause
                if (this.music && !this.music.paused) {
                    this.music.offset = this.context.currentTime - this.music.started;
                    this.stopMusicSource();
                    this.music.paused = true;
                }
            } else if (what === 2) {   // resume
                this.startMusic();  // a paused one goes on from where it stopped
            } else if (what === 3) {   // volume
                if (this.wanted) {
                    this.wanted.volume = volume;
                }
                if (this.music && this.music.gain) {
                    this.music.gain.gain.value = volume;
                }
            }
        },
        effect(id, path, loop, pitch, pan, gainValue) {
            if (!this.running()) {
                this.preload(path);
                return;  // before the first touch: nothing may sound yet
            }
            this.decode(path).then((buffer) => {
                const entry = this.effects.get(id);
                if (!entry || entry.ended) {
                    return;
                }
                const gain = this.context.createGain();
                gain.gain.value = gainValue;
                let last = gain;
                if (this.context.createStereoPanner) {
                    const panner = this.context.createStereoPanner();
                    panner.pan.value = pan;
                    gain.connect(panner);
                    last = panner;
                }
                last.connect(this.context.destination);
                const source = this.context.createBufferSource();
                source.buffer = buffer;
                source.loop = loop;
                source.playbackRate.value = pitch > 0 ? pitch : 1;
                source.connect(gain);
                source.onended = () => { entry.ended = true; this.effects.delete(id); };
                source.start();
                entry.source = source;
            }, () => { this.effects.delete(id); });
            this.effects.set(id, { source: null, ended: false });
        },
        effectControl(id, what) {
            const ids = id === 0 ? Array.from(this.effects.keys()) : [id];
            for (const key of ids) {
                const entry = this.effects.get(key);
                if (!entry) {
                    continue;
                }
                if (what === 0) {
                    entry.ended = true;
                    if (entry.source) {
                        try { entry.source.stop(); } catch (e) { /* already ended */ }
                    }
                    this.effects.delete(key);
                }
                // Effects are short: pausing one lets it finish.
            }
        },
        effectPlaying(id) {
            return this.effects.has(id);
        },
        setEffectsVolume(volume) {
            this.effectsVolume = volume;
        },
    };

    // --- settings and pictures -----------------------------------------------------------
    let storedSettings = null;
    function saveSettings() {
        if (!kidsvet.ready) {
            return;
        }
        let text = null;
        try {
            text = Module.FS.readFile(SETTINGS_FILE, { encoding: 'utf8' });
        } catch (e) {
            return;  // nothing written yet
        }
        if (text !== storedSettings) {
            try {
                localStorage.setItem(SETTINGS_KEY, text);
                storedSettings = text;
            } catch (e) {
                console.warn('settings: the browser keeps no storage for this page: ' + e);
            }
        }
    }

    const offered = new Set();
    function listFiles(dir, out) {
        let names = [];
        try {
            names = Module.FS.readdir(dir);
        } catch (e) {
            return out;
        }
        for (const name of names) {
            if (name === '.' || name === '..') {
                continue;
            }
            const path = dir + '/' + name;
            const stat = Module.FS.stat(path);
            if (Module.FS.isDir(stat.mode)) {
                listFiles(path, out);
            } else {
                out.push(path);
            }
        }
        return out;
    }

    // A saved picture leaves the page as a download (or the device's share sheet).
    function offerPictures() {
        if (!kidsvet.ready) {
            return;
        }
        for (const path of listFiles(PICTURES, [])) {
            if (offered.has(path) || !/\.jpe?g$/i.test(path)) {
                continue;
            }
            offered.add(path);
            const name = path.substring(path.lastIndexOf('/') + 1);
            const blob = new Blob([Module.FS.readFile(path)], { type: 'image/jpeg' });
            const file = typeof File === 'function' ? new File([blob], name, { type: 'image/jpeg' }) : null;
            kidsvet.downloads.push(name);
            if (file && navigator.canShare && navigator.maxTouchPoints > 0 &&
                navigator.canShare({ files: [file] })) {
                navigator.share({ files: [file], title: name }).catch(() => download(blob, name));
            } else {
                download(blob, name);
            }
        }
    }

    function download(blob, name) {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    }

    // --- the program ---------------------------------------------------------------------
    let imageView = null;
    const Module = window.Module = {
        canvas,
        // ?still=1: the game's time moves only through commands, as in a script (tests).
        kidsvetStill: params.get('still') === '1',
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        // One changed rectangle of the frame, as RGBA bytes in the program's memory.
        kidsvetPut(pointer, width, height, x, y, w, h) {
            if (canvas.width !== width || canvas.height !== height) {
                canvas.width = width;
                canvas.height = height;
            }
            const buffer = Module.HEAPU8.buffer;
            if (!imageView || imageView.buffer !== buffer || imageView.pointer !== pointer ||
                imageView.image.width !== width || imageView.image.height !== height) {
                const bytes = new Uint8ClampedArray(buffer, pointer, width * height * 4);
                imageView = { buffer, pointer, image: new ImageData(bytes, width, height) };
            }
            context2d.putImageData(imageView.image, 0, 0, x, y, w, h);
        },
        kidsvetAudio: {
            music: (path, loop, volume) => audio.playMusic(path, loop, volume),
            musicControl: (what, volume) => audio.musicControl(what, volume),
            effect: (id, path, loop, pitch, pan, gain) => audio.effect(id, path, loop, pitch, pan, gain),
            effectControl: (id, what) => audio.effectControl(id, what),
            effectPlaying: (id) => audio.effectPlaying(id),
            preload: (path) => audio.preload(path),
            effectsVolume: (volume) => audio.setEffectsVolume(volume),
        },
        // The parents' corner's folder button: a page has no folder to open, so it says
        // where the pictures went.
        kidsvetShowPictures() {
            showNote(kidsvet.downloads.length
                ? 'Saved pictures go to this device\'s downloads: ' + kidsvet.downloads.join(', ')
                : 'Saved pictures go to this device\'s downloads.');
        },
        kidsvetExit() {
            showNote('Close this tab to leave the game.');
        },
        kidsvetAutoplayDone(visits) {
            kidsvet.autoplayVisits = visits;
        },
        kidsvetStarted() {
            kidsvet.ready = true;
            loading.hidden = true;
            resolveStarted();
            setInterval(() => { saveSettings(); offerPictures(); }, 500);
            fetchRest();
        },
    };

    // --- resources -----------------------------------------------------------------------
    // Every resource of the normal set is in the program's file system from the start, with
    // its size; its bytes come with the first download (what the home screen shows) or
    // fetched behind it while the child plays. One the game reads before its bytes came is
    // fetched there and then (a short wait; kidsvet.late names it).
    const files = { first: [], rest: [], double: [] };
    const arrived = new Map();  // path -> the node's delivery, until its bytes come
    let total = 1;
    let done = 0;
    kidsvet.late = [];          // resources the game read before they arrived
    kidsvet.restLoaded = false; // every resource of the normal set is in

    function progress(bytes) {
        done += bytes;
        barFill.style.width = Math.min(100, Math.round(100 * done / total)) + '%';
    }

    // Fetches each file of the list, a few at a time; a failed one is tried again a few
    // times (a tablet's network comes and goes).
    async function fetchAll(list, onEach) {
        let next = 0;
        async function worker() {
            while (next < list.length) {
                const [path, size] = list[next++];
                let error = null;
                for (let attempt = 0; attempt < 4; ++attempt) {
                    try {
                        const response = await fetch('res/' + path);
                        if (!response.ok) {
                            throw new Error('cannot load ' + path + ' (' + response.status + ')');
                        }
                        onEach(path, new Uint8Array(await response.arrayBuffer()), size);
                        error = null;
                        break;
                    } catch (e) {
                        error = e;
                        await new Promise((resolve) => setTimeout(resolve, 500 * (attempt + 1)));
                    }
                }
                if (error) {
                    throw error;
                }
            }
        }
        await Promise.all(Array.from({ length: 6 }, worker));
    }

    // The bytes of a resource the game needs now: a synchronous request, binary as text.
    function fetchNow(path) {
        kidsvet.late.push(path);
        console.warn('resource read before it arrived: ' + path);
        try {
            const request = new XMLHttpRequest();
            request.open('GET', 'res/' + path, false);
            request.overrideMimeType('text/plain; charset=x-user-defined');
            request.send();
            if (request.status === 200) {
                const text = request.responseText;
                const bytes = new Uint8Array(text.length);
                for (let i = 0; i < text.length; ++i) {
                    bytes[i] = text.charCodeAt(i) & 0xff;
                }
                return bytes;
            }
        } catch (e) {
            console.warn('cannot load ' + path + ': ' + e);
        }
        return new Uint8Array(0);  // the game reports a file it cannot read
    }

    // A file node whose bytes are fetched on its first read unless they came before.
    function placeResource(path, size) {
        const full = '/res/' + path;
        const dir = full.substring(0, full.lastIndexOf('/'));
        Module.FS.mkdirTree(dir);
        const node = Module.FS.createFile(dir, full.substring(full.lastIndexOf('/') + 1), null, true, false);
        let bytes = null;
        let used = size;
        const deliver = (data) => {
            if (bytes === null) {
                bytes = data;
                used = data.length;
            }
            arrived.delete(path);
        };
        Object.defineProperty(node, 'contents', {
            configurable: true,
            get() {
                if (bytes === null) {
                    deliver(fetchNow(path));
                }
                return bytes;
            },
            set(value) { bytes = value; },
        });
        Object.defineProperty(node, 'usedBytes', {
            configurable: true,
            get() { return used; },
            set(value) { used = value; },
        });
        arrived.set(path, deliver);
    }

    function writeResource(path, bytes) {
        const full = '/res/' + path;
        Module.FS.mkdirTree(full.substring(0, full.lastIndexOf('/')));
        Module.FS.writeFile(full, bytes);
    }

    function receive(path, bytes) {
        const deliver = arrived.get(path);
        if (deliver) {
            deliver(bytes);
        }
    }

    // The rest of the normal set, behind the first screen; then the offline copy, whose
    // worker takes what the page fetched from the browser's cache instead of again.
    function fetchRest() {
        fetchAll(files.rest, receive)
            .then(() => { kidsvet.restLoaded = true; fetchDouble(); })
            .catch((e) => console.warn('resources: ' + e + ' (read when needed)'))
            .then(() => {
                if ('serviceWorker' in navigator && params.get('offline') !== '0') {
                    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('offline: ' + e));
                }
            });
    }

    // The double-resolution pictures only where the screen shows them, while the child plays:
    // each one is used from the next time the game loads that picture.
    function fetchDouble() {
        const [w, h] = frameSize();
        if (Math.min(w / 960, h / 640) <= DOUBLE_FROM || files.double.length === 0) {
            return;
        }
        fetchAll(files.double, (path, bytes) => writeResource(path, bytes))
            .then(() => { kidsvet.doubleLoaded = true; })
            .catch((e) => console.warn('double-resolution pictures: ' + e));
    }

    const runtimeReady = new Promise((resolve) => { Module.onRuntimeInitialized = resolve; });

    async function start() {
        const list = await (await fetch('files.json')).json();
        files.first = list.first;
        files.rest = list.rest;
        files.double = list.double;
        total = list.first.reduce((sum, [, size]) => sum + size, 0) + (list.program || 0);
        const early = new Map();  // what came before the file system was there
        const first = fetchAll(list.first, (path, bytes, size) => {
            early.set(path, bytes);
            progress(size);
        });
        const script = document.createElement('script');
        script.src = 'kidsvet.js';
        document.body.appendChild(script);
        await Promise.all([first, runtimeReady]);
        progress(list.program || 0);
        for (const [path, size] of list.first.concat(list.rest)) {
            placeResource(path, size);
        }
        for (const [path, bytes] of early) {
            receive(path, bytes);
        }
        early.clear();
        Module.FS.mkdirTree('/config');
        Module.FS.mkdirTree(PICTURES);
        try {
            storedSettings = localStorage.getItem(SETTINGS_KEY);
        } catch (e) {
            storedSettings = null;
        }
        if (storedSettings) {
            Module.FS.writeFile(SETTINGS_FILE, storedSettings);
        }
        const [w, h] = frameSize();
        resizeCanvas();
        const args = ['--frame', w + 'x' + h];
        if (/^\d+$/.test(params.get('seed') || '')) {
            args.push('--seed', params.get('seed'));
        }
        if (/^[a-zA-Z]{2}$/.test(params.get('lang') || '')) {
            args.push('--lang', params.get('lang').toLowerCase());
        }
        if (/^\d+$/.test(params.get('autoplay') || '') && Number(params.get('autoplay')) > 0) {
            args.push('--autoplay', '--visits', params.get('autoplay'));
        }
        Module.callMain(args);
    }

    // --- the page's events ---------------------------------------------------------------
    function resizeCanvas() {
        canvas.style.width = window.innerWidth + 'px';
        canvas.style.height = window.innerHeight + 'px';
    }

    window.addEventListener('resize', () => {
        resizeCanvas();
        if (kidsvet.ready) {
            const [w, h] = frameSize();
            Module._kv_web_resize(w, h);
        }
    });

    // The first finger (or the mouse) is the touch; others are ignored until it lifts.
    let finger = null;
    function framePoint(event) {
        const rect = canvas.getBoundingClientRect();
        return [(event.clientX - rect.left) * canvas.width / rect.width,
            (event.clientY - rect.top) * canvas.height / rect.height];
    }
    function pointer(kind, event) {
        if (!kidsvet.ready) {
            return;
        }
        const [x, y] = framePoint(event);
        Module._kv_web_pointer(kind, x, y);
    }
    canvas.addEventListener('pointerdown', (event) => {
        audio.unlock();
        if (finger !== null || (event.pointerType === 'mouse' && event.button !== 0)) {
            return;
        }
        finger = event.pointerId;
        try { canvas.setPointerCapture(event.pointerId); } catch (e) { /* not capturable */ }
        pointer(0, event);
        event.preventDefault();
    });
    canvas.addEventListener('pointermove', (event) => {
        if (event.pointerId === finger) {
            pointer(1, event);
        }
    });
    for (const [type, kind] of [['pointerup', 2], ['pointercancel', 3]]) {
        canvas.addEventListener(type, (event) => {
            if (event.pointerId === finger) {
                finger = null;
                pointer(kind, event);
            }
        });
    }
    canvas.addEventListener('wheel', (event) => {
        if (kidsvet.ready && event.deltaY !== 0) {
            const [x, y] = framePoint(event);
            Module._kv_web_wheel(x, y, event.deltaY < 0 ? 1 : -1);
        }
        event.preventDefault();
    }, { passive: false });
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());

    for (const [type, pressed] of [['keydown', 1], ['keyup', 0]]) {
        window.addEventListener(type, (event) => {
            if (pressed) {
                audio.unlock();
            }
            if (event.key === 'Escape' || event.key === 'Backspace') {
                event.preventDefault();
                if (kidsvet.ready && !event.repeat) {
                    Module._kv_web_back(pressed);
                }
            }
        });
    }
    // The browser's back button is the game's back key: the page keeps one entry of its own
    // in the history to catch it.
    history.pushState({ kidsvet: true }, '');
    window.addEventListener('popstate', () => {
        if (kidsvet.ready) {
            Module._kv_web_back(1);
            Module._kv_web_back(0);
        }
        history.pushState({ kidsvet: true }, '');
    });

    document.addEventListener('visibilitychange', () => {
        if (document.hidden) {
            saveSettings();
        }
        if (kidsvet.ready) {
            Module._kv_web_visibility(document.hidden ? 1 : 0);
        }
    });
    window.addEventListener('pagehide', saveSettings);


    resizeCanvas();
    start().catch((e) => {
        console.error(e);
        loading.querySelector('.title').textContent = 'The game could not load: ' + e.message;
    });
})();
